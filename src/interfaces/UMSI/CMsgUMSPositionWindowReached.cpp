/*
 * Carries a window edge to the receivers registered for that window and keeps a linked list of its
 * live messages for tracing. The constructors link each message in and the destructor takes it
 * out, under one process-wide mutex. Delivery goes through CWindowManager, which picks the
 * receivers, and dispatchTo measures how late a message arrives. The receiver class passes its
 * registrations to the same manager.
 */
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"

#include "framework/OSSI/IOSServiceMGR.h"
#include "interfaces/UMSI/CWindowManager.h"
#include "interfaces/UMSI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

#include <mutex>

namespace UMSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionWindowReached, 288);

namespace {

struct LiveMessages {
    std::mutex mutex;
    CMsgUMSPositionWindowReached* first = nullptr;
    CMsgUMSPositionWindowReached* last = nullptr;
};

// Never destroyed: messages may end up to the end of the process.
LiveMessages& liveMessages()
{
    static LiveMessages* const live = new LiveMessages;
    return *live;
}

}  // namespace

// Runs in the constructor bodies, after the members are set. Appends at the tail: with A and B
// live, C gets B as m_previous, B's m_next becomes C and so does last.
void CMsgUMSPositionWindowReached::link()
{
    LiveMessages& live = liveMessages();
    std::lock_guard lock(live.mutex);
    m_previous = live.last;
    if (live.last != nullptr) live.last->m_next = this;
    live.last = this;
    if (live.first == nullptr) live.first = this;
}

// Unlinks in the destructor body, while the members still exist, so a trace holding the mutex can
// finish reading them. A missing neighbour means an end of the list, so first or last moves
// instead: taking A out of A, B makes B first and clears its m_previous.
CMsgUMSPositionWindowReached::~CMsgUMSPositionWindowReached()
{
    LiveMessages& live = liveMessages();
    std::lock_guard lock(live.mutex);
    (m_previous != nullptr ? m_previous->m_next : live.first) = m_next;
    (m_next != nullptr ? m_next->m_previous : live.last) = m_previous;
}

void CMsgUMSPositionWindowReached::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WindowName", m_windowName);
    SERI::stream(context, "InWindow", m_inWindow);
    SERI::stream(context, "Direction", m_direction);
    SERI::stream(context, "WindowTimeUs", m_windowTimeUs);
}

void CMsgUMSPositionWindowReached::dispatchTo(MSGI::IMsgReceiver& receiver) const
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    const std::int32_t delayUs = OSSI::IOSServiceMGR::getElapsedMicroseconds(getDispatchTime(), now);
    // Measured before the receiver runs, so its own handling time does not count. 12500 µs is
    // traced as 12 ms, exactly 10000 µs is not traced.
    if (delayUs > 10000) {
        QEL_TRACE(UMSI::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CMsgUMSPositionWindowReached: ",
                  m_windowName, " delayed: ", delayUs / 1000, " ms");
    }
    TMessage::dispatchTo(receiver);
}

void CMsgUMSPositionWindowReached::traceSent(const char* senderName)
{
    IMessage::traceSent(senderName);
    TCSI::CTraceChannel& channel = getChannel().getTraceChannel();
    if (channel.isEnabled(TCSI::Level::Info)) tracePendingMessages(channel);
}

void CMsgUMSPositionWindowReached::tracePendingMessages(TCSI::CTraceChannel& channel)
{
    // Using the channel's own level keeps the list visible after CWindowManager has set the
    // channel to Error for a backlog; lines fixed at Info would be dropped then.
    const std::int32_t level = channel.getLevel();
    QEL_TRACE(channel, level, TCSI::Category::Out, "Pending Messages: ");
    LiveMessages& live = liveMessages();
    // Held across the whole walk. The mutex is not recursive, so nothing in the loop may create or
    // destroy a message of this class.
    std::lock_guard lock(live.mutex);
    for (const CMsgUMSPositionWindowReached* m = live.first; m != nullptr; m = m->m_next) {
        // Messages outside the class pool, such as one on the stack, are linked as well but are
        // not listed.
        if (getPool().indexOf(m) == MMU::CUntypedMemPool::kNoIndex) continue;
        QEL_TRACE(channel, level, TCSI::Category::Out, " - Msg ", m->getSession(), " WindowName: ", m->getWindowName(),
                  " Dir: ", m->getDirection(), " In: ", m->getInWindow());
    }
}

// The channel's receiver list is ignored, because subscribing to the channel does not say which
// windows a receiver watches.
bool CMsgUMSPositionWindowReached::deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee)
{
    return CWindowManager::deliver(*this, addressee);
}

CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::~CMsgUMSPositionWindowReachedReceiver()
{
    // Within a destructor this runs the leave of this class, even where a derived class overrides
    // it.
    leave();
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::leave()
{
    unregisterWindow("");
    TMsgReceiver::leave();
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::registerWindow(
    const std::string& windowName, std::uint32_t minTimeUs)
{
    CWindowManager::addReceiver(windowName, *this);
    // 0 sends nothing, so a minimum time set earlier stays in force; calling setMinWindowTime with
    // 0 withdraws it.
    if (minTimeUs != 0) setMinWindowTime(windowName, minTimeUs);
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::setMinWindowTime(
    const std::string& windowName, std::uint32_t minTimeUs)
{
    CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeSender::send(minTimeUs, windowName, true);
}

void CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver::unregisterWindow(const std::string& windowName)
{
    CWindowManager::removeReceiver(windowName, *this);
}

}  // namespace UMSI
