#include "messaging/MSGI/IMsgChannel.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMDeferredWakeUps.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgReceiver.h"

namespace MSGI {

namespace {

// Messages dispatched before messaging started, of every class, in send order; each holds a
// reference.
struct HeldMessage {
    IMsgChannel* channel;
    IMessage* message;
    IMsgReceiver* addressee;
};

struct Holding {
    // Taken before any channel lock; recursive, so that a direct handler may send during replay.
    std::recursive_mutex mutex;
    std::vector<HeldMessage> held;
    // Every channel, for resetMessaging, under a lock of its own: a channel's lock is taken
    // under it, never the holding lock, so that resetting makes no tick channel wait under
    // the holding lock.
    std::mutex channelsMutex;
    std::vector<IMsgChannel*> channels;
};

constinit std::atomic<bool> messagingStarted{false};

// Never destroyed: channels of any file may use it up to the end of the process.
Holding& holding()
{
    static Holding* const state = new Holding;
    return *state;
}

}  // namespace

IMsgChannel::IMsgChannel(const char* name) : m_name(name), m_trace(name, TCSI::Level::Warning)
{
    QEL_ASSERT(name != nullptr);
    Holding& state = holding();
    std::lock_guard lock(state.channelsMutex);
    state.channels.push_back(this);
}

IMsgChannel::~IMsgChannel()
{
    {
        Holding& state = holding();
        std::lock_guard lock(state.channelsMutex);
        std::erase(state.channels, this);
    }
    if (m_last != nullptr) m_last->release();
}

bool IMsgChannel::dispatch(IMessage& message, IMsgReceiver* addressee)
{
    if (!messagingStarted.load(std::memory_order_acquire)) {
        Holding& state = holding();
        std::lock_guard lock(state.mutex);
        if (!messagingStarted.load(std::memory_order_relaxed)) {
            message.addRef();
            state.held.push_back({this, &message, addressee});
            OXF::OMResourceGuard guard(m_lock);
            return addressee != nullptr ? m_receivers.contains(addressee) : m_receivers.size() > 0;
        }
    }
    return deliverNow(message, addressee);
}

bool IMsgChannel::deliverNow(IMessage& message, IMsgReceiver* addressee)
{
    // Read before the lock, so that senders of the class wait for each other no longer than
    // the delivery takes.
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    // The receivers' threads are woken once the lock is let go: the messages are in their
    // queues, in the order of the lock, before another sender of the class gets it.
    const OXF::OMDeferredWakeUps wakeUps;
    OXF::OMResourceGuard guard(m_lock);
    message.setDispatchTime(now);
    if (message.isSticky()) {
        message.addRef();
        const IMessage* previous = m_last;
        m_last = &message;
        if (previous != nullptr) previous->release();
    }
    const bool taken = message.deliver(m_receivers, addressee);
    if (!taken) QEL_TRACE(m_trace, TCSI::Level::Info, TCSI::Category::Default, message.getSession(), " No receiver!");
    return taken;
}

void IMsgChannel::subscribe(IMsgReceiver& receiver)
{
    OXF::OMResourceGuard guard(m_lock);
    m_receivers.add(&receiver);
}

void IMsgChannel::unsubscribe(IMsgReceiver& receiver)
{
    OXF::OMResourceGuard guard(m_lock);
    m_receivers.remove(&receiver);
}

bool IMsgChannel::isSubscribed(const IMsgReceiver& receiver)
{
    OXF::OMResourceGuard guard(m_lock);
    return m_receivers.contains(&receiver);
}

void IMsgChannel::addSender(IMsgSender& sender)
{
    OXF::OMResourceGuard guard(m_lock);
    m_senders.push_back(&sender);
}

void IMsgChannel::removeSender(IMsgSender& sender)
{
    OXF::OMResourceGuard guard(m_lock);
    const auto found = std::find(m_senders.begin(), m_senders.end(), &sender);
    if (found != m_senders.end()) m_senders.erase(found);
}

std::int32_t IMsgChannel::getReceiverCount()
{
    OXF::OMResourceGuard guard(m_lock);
    return m_receivers.size();
}

std::int32_t IMsgChannel::getSenderCount()
{
    OXF::OMResourceGuard guard(m_lock);
    return static_cast<std::int32_t>(m_senders.size());
}

MMU::CRcPtrConst<IMessage> IMsgChannel::getLastMessage()
{
    OXF::OMResourceGuard guard(m_lock);
    return MMU::CRcPtrConst<IMessage>(m_last);
}

void IMsgChannel::startMessaging()
{
    Holding& state = holding();
    std::lock_guard lock(state.mutex);
    if (messagingStarted.load(std::memory_order_relaxed)) return;
    // A direct handler may send while this runs: its message joins the end of the list.
    for (std::size_t i = 0; i < state.held.size(); ++i) {
        const HeldMessage held = state.held[i];
        held.channel->deliverNow(*held.message, held.addressee);
        held.message->release();
    }
    state.held.clear();
    messagingStarted.store(true, std::memory_order_release);
}

bool IMsgChannel::isMessagingStarted()
{
    return messagingStarted.load(std::memory_order_acquire);
}

void IMsgChannel::resetMessaging()
{
    Holding& state = holding();
    std::vector<HeldMessage> dropped;
    {
        std::lock_guard lock(state.mutex);
        messagingStarted.store(false, std::memory_order_release);
        dropped.swap(state.held);
    }
    for (const HeldMessage& held : dropped) held.message->release();
    std::lock_guard lock(state.channelsMutex);
    for (IMsgChannel* channel : state.channels) {
        OXF::OMResourceGuard guard(channel->m_lock);
        if (channel->m_last != nullptr) channel->m_last->release();
        channel->m_last = nullptr;
    }
}

}  // namespace MSGI
