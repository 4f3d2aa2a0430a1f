/*
 * Routes an item message to the receivers subscribed to its id. Subscribing, leaving and counting
 * take the channel's lock themselves, whereas deliver relies on its caller to hold it, so that the
 * lists cannot change during a delivery.
 */
#include "emulator/PFEI/CItemReceiverTable.h"

#include <chrono>

#include "framework/OXF/OMProtected.h"

namespace PFEI {

void CItemReceiverTable::observe(const std::string& itemId, MSGI::IMsgReceiver& receiver, bool observe)
{
    OXF::OMResourceGuard guard(m_channel.getMutex());
    MSGI::IMsgReceiverList& list = m_lists[itemId];
    if (observe) {
        list.add(&receiver);
    } else {
        list.remove(&receiver);
    }
}

void CItemReceiverTable::forget(MSGI::IMsgReceiver& receiver)
{
    OXF::OMResourceGuard guard(m_channel.getMutex());
    for (auto& [itemId, list] : m_lists) list.remove(&receiver);
}

bool CItemReceiverTable::deliver(const std::string& itemId, const MSGI::IMessage& message, MSGI::IMsgReceiver* addressee)
{
    auto found = m_lists.find(itemId);
    return found != m_lists.end() && found->second.deliver(message, addressee);
}

std::int32_t CItemReceiverTable::getReceiverCount(const std::string& itemId)
{
    OXF::OMResourceGuard guard(m_channel.getMutex());
    auto found = m_lists.find(itemId);
    return found == m_lists.end() ? -1 : found->second.size();
}

std::uint32_t tickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so stamps wrap after about 49.7 days; unsigned subtraction
    // still gives the right distance across one wrap.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace PFEI
