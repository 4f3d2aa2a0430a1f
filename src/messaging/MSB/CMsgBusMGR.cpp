#include "messaging/MSB/CMsgBusMGR.h"

#include "messaging/MSB/CMsgBus.h"

namespace MSB {

CMsgBusMGR::CMsgBusMGR() = default;

CMsgBusMGR::~CMsgBusMGR()
{
    delete m_bus.exchange(nullptr);
}

MSBI::IMsgBus* CMsgBusMGR::getMsgBus()
{
    return m_bus.load(std::memory_order_acquire);
}

void CMsgBusMGR::doCreateSubSystem()
{
    if (m_bus.load() == nullptr) m_bus.store(new CMsgBus(getThread()), std::memory_order_release);
}

bool CMsgBusMGR::doResolveRelations()
{
    return true;
}

bool CMsgBusMGR::doReadConfiguration()
{
    return true;
}

void CMsgBusMGR::doInitialize(TokenPtr) {}

void CMsgBusMGR::doTerminate() {}

}  // namespace MSB
