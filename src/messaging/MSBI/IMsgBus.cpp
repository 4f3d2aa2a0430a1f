/*
 * Clears the handler's private bus pointer for derived buses, which do not inherit the friendship.
 */
#include "messaging/MSBI/IMsgBus.h"

#include "messaging/MSBI/CMsgHandler.h"

namespace MSBI {

IMsgBus::~IMsgBus() = default;

void IMsgBus::forget(CMsgHandler& handler)
{
    handler.m_bus.store(nullptr, std::memory_order_release);
}

}  // namespace MSBI
