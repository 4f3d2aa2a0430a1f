/*
 * Runs the device tasks for a derived statechart and turns their callbacks into events, so that
 * results are handled in event order. Three flags follow a task beyond its run: runTask marks it
 * running, endRun marks it abandoned if it has not reported, and a start that comes in between is
 * held. processEvent sees each event before the derived chart does and uses these flags to keep
 * late reports and early starts away from it.
 */
#include "machine/AUC/CAUCUserSettingsChart.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/CAUCDevice.h"
#include "machine/AUC/TraceChannel.h"

namespace AUC {

CAUCUserSettingsChart::CAUCUserSettingsChart(OXF::OMThread* thread)
    : OMReactive(thread), EMFI::CMsgEMFMediumNotification::CMsgEMFMediumNotificationReceiver(NotSubscribed{})
{
    QEL_ASSERT(thread != nullptr);
}

CAUCUserSettingsChart::~CAUCUserSettingsChart()
{
    MSGI::IMsgReceiver::unsubscribe();
}

void CAUCUserSettingsChart::start(IAUCTaskResult* owner)
{
    QEL_ASSERT(owner != nullptr);
    if (!m_started) {
        const bool started = startBehavior();
        QEL_ASSERT(started);
        m_started = true;
    }
    // Set before the event goes out, so the run finds its owner however soon it ends.
    m_owner = owner;
    sendOrFail(new evAUCTaskStart);
}

void CAUCUserSettingsChart::taskFailed(std::int32_t reason)
{
    // The true marks a device task's report. postFailed leaves it out, and processEvent tells the
    // two apart by it.
    sendOrFail(new evAUCTaskFailed(reason, true));
}

void CAUCUserSettingsChart::taskSucceededWithValue(float value)
{
    // Stored before the event is sent, because the entry action of the next state reads it.
    m_lastValue = value;
    sendOrFail(new evAUCTaskSucceeded(true));
}

void CAUCUserSettingsChart::taskSucceeded()
{
    sendOrFail(new evAUCTaskSucceeded(true));
}

void CAUCUserSettingsChart::receive(const EMFI::CMsgEMFMediumNotification& message)
{
    if (message.getInserted()) {
        onMediumInserted();
    } else {
        onMediumRemoved();
    }
}

void CAUCUserSettingsChart::onMediumRemoved()
{
    postFailed(eNoMemoryStick);
}

// If the stick is pulled while a task runs, the failure ends the run and endRun sets m_abandoned.
// A new start is then consumed and noted in m_startHeld. The task's late report clears both flags
// and sends the start again, which now reaches the chart.
int CAUCUserSettingsChart::processEvent(OXF::IOxfEvent* event)
{
    const bool succeeded = event->isTypeOf(evAUCTaskSucceeded::eventId);
    const bool fromTask = (succeeded && static_cast<evAUCTaskSucceeded*>(event)->fromTask) ||
                          (event->isTypeOf(evAUCTaskFailed::eventId) && static_cast<evAUCTaskFailed*>(event)->fromTask);
    if (fromTask) {
        m_taskRunning = false;
        if (m_abandoned) {
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default,
                      "the report of a device task of an ended run is dropped");
            m_abandoned = false;
            if (m_startHeld) {
                m_startHeld = false;
                sendOrFail(new evAUCTaskStart);
            }
            return OXF::IOxfReactive::eventConsumed;
        }
    }
    if (event->isTypeOf(evAUCTaskStart::eventId) && m_abandoned) {
        m_startHeld = true;
        return OXF::IOxfReactive::eventConsumed;
    }
    return OMReactive::processEvent(event);
}

void CAUCUserSettingsChart::runTask(CAUCDevice& task, const std::string& deviceName)
{
    // Set before the call; set afterwards, it could undo the clearing for a report that was
    // already handled.
    m_taskRunning = true;
    task.start(deviceName, this);
}

void CAUCUserSettingsChart::beginRun()
{
    MSGI::IMsgReceiver::subscribe();
}

void CAUCUserSettingsChart::endRun()
{
    MSGI::IMsgReceiver::unsubscribe();
    // At a normal end processEvent has cleared m_taskRunning before this exit action runs, so
    // nothing is abandoned.
    if (m_taskRunning) m_abandoned = true;
}

void CAUCUserSettingsChart::reportToOwner(bool succeeded, std::int32_t reason)
{
    QEL_ASSERT(m_owner != nullptr);
    if (succeeded) {
        m_owner->taskSucceeded();
    } else {
        m_owner->taskFailed(reason);
    }
}

void CAUCUserSettingsChart::postSucceeded()
{
    sendOrFail(new evAUCTaskSucceeded);
}

void CAUCUserSettingsChart::postFailed(std::int32_t reason)
{
    sendOrFail(new evAUCTaskFailed(reason));
}

void CAUCUserSettingsChart::reportFailure()
{
    // Valid just on a row triggered by evAUCTaskFailed, since the event being handled is read as
    // that type.
    reportToOwner(false, OXF::takenEvent<evAUCTaskFailed>(*this).reason);
}

void CAUCUserSettingsChart::refuseSecondStart()
{
    // The owner starts one run at a time.
    QEL_ASSERT(false);
}

}  // namespace AUC
