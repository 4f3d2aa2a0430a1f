/*
 * Serialises a statechart's own events by counting nested steps. raise handles an event at once at
 * depth 0 and queues it otherwise; the outermost processEvent empties the queue.
 */
#include "machine/UMS/CStepReactive.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMMainThread.h"
#include "framework/TCSI/Assertion.h"

namespace UMS {

bool CStepReactive::startBehavior()
{
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
    return OMReactive::startBehavior();
}

void CStepReactive::raise(std::int16_t id, std::int32_t value)
{
    if (m_depth > 0) {
        m_deferred.emplace_back(id, value);
        return;
    }
    handleNow(id, value);
}

std::int32_t CStepReactive::getEventValue() const
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    return event != nullptr ? event->getReserved() : 0;
}

int CStepReactive::handleNow(std::int16_t id, std::int32_t value)
{
    OXF::OMEvent event(id, this);
    // The event lives on this stack frame, so the framework must not delete it.
    event.setDeleteAfterConsume(false);
    event.setReserved(value);
    event.setSynchronous(true);
    return processEvent(&event);
}

int CStepReactive::processEvent(OXF::IOxfEvent* event)
{
    ++m_depth;
    const int result = OMReactive::processEvent(event);
    --m_depth;
    while (m_depth == 0 && !m_deferred.empty()) {
        // Copied and popped first, since the nested processEvent drains the rest itself: with B
        // and C queued, B's call also handles C and this loop then finds nothing.
        const auto [id, value] = m_deferred.front();
        m_deferred.pop_front();
        handleNow(id, value);
    }
    return result;
}

}  // namespace UMS
