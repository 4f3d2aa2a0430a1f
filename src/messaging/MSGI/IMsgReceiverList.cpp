/*
 * Holds receivers in the order of their threads' priorities and offers a message to them one by
 * one. An offer asks accept first, then either runs the handler inside the call or posts the
 * message to the receiver's thread. Additions and removals change a version counter, by which a
 * delivery in progress learns that its copy of the list is out of date.
 */
#include "messaging/MSGI/IMsgReceiverList.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMsgReceiver.h"

namespace MSGI {

namespace {

// Offers the message to one receiver; true when it took it.
bool offer(IMsgReceiver& receiver, const IMessage& message)
{
    if (!receiver.accept(message)) return false;
    if (receiver.isDirectDelivery()) {
        receiver.receive(message);
        return true;
    }
    return receiver.postMessage(receiver, message);
}

}  // namespace

void IMsgReceiverList::add(IMsgReceiver* receiver)
{
    QEL_ASSERT(receiver != nullptr);
    if (contains(receiver)) return;
    const std::int32_t priority = receiver->getPriority();
    receiver->m_listPriority.store(priority, std::memory_order_relaxed);
    // The search goes past equal priorities: with 1, 5, 5, 9 listed, a new 5 goes in at index 3,
    // just before the 9.
    const auto place = std::upper_bound(m_receivers.begin(), m_receivers.end(), priority, [](std::int32_t p, const IMsgReceiver* r) {
        return p < r->m_listPriority.load(std::memory_order_relaxed);
    });
    m_receivers.insert(place, receiver);
    ++m_version;
}

void IMsgReceiverList::remove(IMsgReceiver* receiver)
{
    const auto found = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    if (found == m_receivers.end()) return;
    m_receivers.erase(found);
    ++m_version;
}

bool IMsgReceiverList::contains(const IMsgReceiver* receiver) const
{
    return std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end();
}

bool IMsgReceiverList::deliver(const IMessage& message, IMsgReceiver* addressee)
{
    // The lookup compares pointers only, so an addressee outside the list is not dereferenced, and
    // the answer is false.
    if (addressee != nullptr) return contains(addressee) && offer(*addressee, message);
    // A direct handler may subscribe or unsubscribe receivers of this list: walk a copy, and
    // once the list has changed offer only to receivers still in it.
    constexpr std::size_t inPlace = 16;
    IMsgReceiver* local[inPlace];
    std::vector<IMsgReceiver*> large;
    IMsgReceiver** snapshot = local;
    const std::size_t count = m_receivers.size();
    if (count > inPlace) {
        large = m_receivers;
        snapshot = large.data();
    } else {
        std::copy(m_receivers.begin(), m_receivers.end(), local);
    }
    const std::uint32_t version = m_version;
    bool taken = false;
    for (std::size_t i = 0; i < count; ++i) {
        IMsgReceiver* receiver = snapshot[i];
        // After a change each remaining receiver is looked up before it is touched, as it may have
        // left. One added meanwhile is not in the copy and misses this message.
        if (m_version != version && !contains(receiver)) continue;
        if (offer(*receiver, message)) taken = true;
    }
    return taken;
}

}  // namespace MSGI
