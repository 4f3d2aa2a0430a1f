/*
 * Starts the encoder windows once the shaft position is synchronised and reports a later loss.
 * Callbacks fill the observer's one event and queue it; processEvent unpacks it on the observer's
 * thread and passes it to the derived onSyncEvent. The sync observer may also find the state by
 * polling, and whichever way succeeds first stops the timer.
 */
#include "machine/UMS/CSyncObserver.h"

#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CWindowEncoderManager.h"
#include "machine/UMS/TraceChannel.h"

namespace UMS {

CSyncEventObserver::CSyncEventObserver(CWindowEncoderManager& manager, OXF::OMThread* thread)
    : OMReactive(thread), m_manager(manager), m_event(144, true)
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    m_event.setTimeStamp(now);
}

CSyncEventObserver::~CSyncEventObserver()
{
    // m_event is a member, so it must leave the queue before the object goes.
    cancelEvents();
}

void CSyncEventObserver::onPositionReached(std::int32_t position, bool forward)
{
    m_event.setPosition(position);
    m_event.setForward(forward);
    send(&m_event);
}

void CSyncEventObserver::onInterrupt()
{
    std::int32_t position = 0;
    m_manager.getPosition(position);
    onPositionReached(position, m_manager.isForward());
}

int CSyncEventObserver::processEvent(OXF::IOxfEvent* event)
{
    // The cast below is valid only for this event type; others are left unconsumed.
    if (!event->isTypeOf(evUMSEncoder::eventId)) return eventNotConsumed;
    const auto& sync = *static_cast<const evUMSEncoder*>(event);
    onSyncEvent(sync.getPosition(), sync.isForward());
    return eventConsumed;
}

CSyncObserver::CSyncObserver(CWindowEncoderManager& manager, OXF::OMThread* thread) : CSyncEventObserver(manager, thread)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    // Without the input no timer starts, and the windows wait for the sync callback alone.
    if (points == nullptr || !points->existsIOPoint("diSyncState")) return;
    m_syncState = IOPI::IDigitalInput::fromIOPoint(points->getIOPoint("diSyncState"));
    if (m_syncState == nullptr) return;
    m_syncState->startup();
    m_syncState->enable();
    startPeriodic(kPollMs);
}

CSyncObserver::~CSyncObserver()
{
    stop();
}

void CSyncObserver::onSyncEvent(std::int32_t position, bool forward)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Sync Event on Edge ", position, " Direction ",
              forward ? 1 : 0);
    if (m_synced) QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Second Sync Event!");
    m_synced = true;
    m_manager.startWindows(position, forward);
    stop();
}

void CSyncObserver::receive(const MSGI::CMsgTimer&)
{
    std::int32_t state = 0;
    if (m_synced || m_syncState == nullptr || !m_syncState->getValue(state) || state != 1) return;
    std::int32_t position = 0;
    // An unreadable position starts the windows from 0 rather than putting the start off to the
    // next tick.
    if (!m_manager.getPosition(position)) position = 0;
    // m_synced is not set on this path, so a sync event that follows starts the windows again
    // without the second-sync warning.
    m_manager.startWindows(position, m_manager.getDirection() != 0);
    stop();
}

void CSyncLostObserver::onSyncEvent(std::int32_t position, bool forward)
{
    QEL_TRACE(traceChannel(), TCSI::Level::FatalError, TCSI::Category::Default, "Sync Lost on Edge ", position, " Direction ",
              forward ? 1 : 0);
    m_manager.onSyncError();
}

}  // namespace UMS
