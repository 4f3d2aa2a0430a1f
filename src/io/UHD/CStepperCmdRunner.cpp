/*
 * Runs stepper commands one at a time through a statechart. A command made current is prepared at
 * once, and its callbacks post events that the chart's rows turn into the next step: enable the
 * trigger, execute, finish. kIdle therefore does not mean that there is no command: the current
 * one may still be in its first preparation there. The done, failure and abort actions delete the
 * current command and call startNext, so the chart returns to kIdle with the next command already
 * preparing.
 */
#include "io/UHD/CStepperCmdRunner.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "io/UHD/TraceChannel.h"

namespace UHD {

namespace {

template <class... Items>
void traceLine(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

// Takes the name of the calling thread, which is why the constructor has to run on the runner's
// own thread.
std::string positionName()
{
    return THM::CThreadMgr::instance().getThreadName(OXF::getOSFactory()->getCurrentThreadId()) + "-Pos";
}

}  // namespace

// The statechart as its rows.
struct CStepperCmdRunner::CChart : OXF::OMChartOf<CStepperCmdRunner, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kIdle,            kRoot},
        {kRunning,         kRoot},
        {kPrepared,        kRunning},
        {kPendingPrepares, kRunning},
        {kExecuting,       kRunning},
        {kAbortPending,    kRunning},
    };
    // Commands queued during a preparation post their check event in a state that has no row for
    // it. Repeating the check on each entry to kPrepared keeps them from being overlooked.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry              exit
        {kPrepared, &S::checkPending,  {}},
    };
    // The check row is taken only if mergePending has changed the current command; its trigger is
    // then withdrawn and its motion prepared anew. An abort during that second preparation waits
    // in kAbortPending until the executor reports, and only then is the command deleted. The
    // failure row of kRunning serves its four substates, while the one of kIdle covers a failed
    // first preparation.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source          trigger                               guard              actions                                   target
        {kIdle,            evStepperCmdPrepared::eventId,        {},                &S::enableTrigger,                        kPrepared},
        {kIdle,            evStepperCmdFailed::eventId,          {},                &S::failureAction,                        OXF::OMStay},
        {kPrepared,        evStepperCmdCheckPendingCmd::eventId, &S::mergePending,  {&S::disableTrigger, &S::prepareCurrent}, kPendingPrepares},
        {kPrepared,        evStepperCmdTriggered::eventId,       {},                &S::startExecution,                       kExecuting},
        {kPrepared,        evStepperCmdAbort::eventId,           {},                &S::abortAction,                          kIdle},
        {kPendingPrepares, evStepperCmdPrepared::eventId,        {},                &S::enableTrigger,                        kPrepared},
        {kPendingPrepares, evStepperCmdAbort::eventId,           {},                {},                                       kAbortPending},
        {kExecuting,       evStepperCmdDone::eventId,            {},                &S::doneAction,                           kIdle},
        {kExecuting,       toSupervisionExpired,                 {},                &S::failureAction,                        kIdle},
        {kAbortPending,    evStepperCmdPrepared::eventId,        {},                &S::abortAction,                          kIdle},
        {kRunning,         evStepperCmdFailed::eventId,          {},                &S::failureAction,                        kIdle},
    };
};

CStepperCmdRunner::CStepperCmdRunner(OXF::OMThread* thread)
    : OMTableReactive(thread), m_position(std::make_unique<TCSI::CObservableLong>(positionName(), stepperPosChannel(), 0))
{
    QEL_ASSERT(thread != nullptr);
    // The timer receiver gets the same thread because receive runs chart actions directly instead
    // of posting an event.
    MSGI::IMsgReceiverThread::setThread(thread);
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CStepperCmdRunner::~CStepperCmdRunner()
{
    stop();
    // The posted events are members of this object, so none may remain queued once it is gone.
    cancelEvents();
    for (IStepperCmd* command : m_pending) delete command;
    m_pending.clear();
    delete m_current;
}

void CStepperCmdRunner::post(OXF::OMEvent& event)
{
    send(&event);
}

// Takes ownership. After a merge the command is already deleted on return, so the caller must not
// use the pointer again. With a current command present, the new one is queued and the check event
// lets a prepared current command take it over.
void CStepperCmdRunner::addCmd(IStepperCmd* command)
{
    QEL_ASSERT(command != nullptr);
    QEL_ASSERT(isOnOwnThread());
    for (IStepperCmd* pending : m_pending) {
        if (pending->isMergeable() && pending->merge(command)) {
            delete command;
            return;
        }
    }
    if (m_current != nullptr) {
        m_pending.push_back(command);
        post(m_evCheckPending);
        return;
    }
    makeCurrent(command);
}

void CStepperCmdRunner::clearCmds()
{
    QEL_ASSERT(isOnOwnThread());
    for (IStepperCmd* command : m_pending) delete command;
    m_pending.clear();
    // The current command outlives this call. The event has rows only in kPrepared and
    // kPendingPrepares; a command in its first preparation or already executing carries on.
    post(m_evAbort);
}

std::int32_t CStepperCmdRunner::getCmdCount() const
{
    return static_cast<std::int32_t>(m_pending.size()) + (m_current != nullptr ? 1 : 0);
}

void CStepperCmdRunner::onCmdDone()
{
    // Stamped in the caller's thread before the event is queued, so the trace in doneAction can
    // show the reported end apart from the time at which it was handled.
    m_interruptTimeUs = elapsedUs();
    m_interruptPending = false;
    post(m_evDone);
}

void CStepperCmdRunner::onCmdFailed()
{
    m_interruptTimeUs = elapsedUs();
    post(m_evFailed);
}

void CStepperCmdRunner::onCmdPrepared()
{
    post(m_evPrepared);
}

void CStepperCmdRunner::onCmdTriggered()
{
    post(m_evTriggered);
}

void CStepperCmdRunner::receive(const MSGI::CMsgTimer&)
{
    traceLine(TCSI::Level::Error, "Stepper Timeout! - Stepper still Moving");
    if (m_interruptPending) traceLine(TCSI::Level::Error, "...Interrupt Pending!");
    traceLine(TCSI::Level::Error, "Stepper is moving since ", elapsedUs(), " us! (Calculated: ", m_calculatedTimeUs,
              " us)");
    traceLine(TCSI::Level::Error, "Try to abort stepper!");
    OXF::OMEvent expired(toSupervisionExpired, this);
    // The event lives on the stack, so it must not be deleted by whoever consumes it. Handling it
    // synchronously ends the motion before this method returns; outside kExecuting no row takes
    // it.
    expired.setDeleteAfterConsume(false);
    handleEventSynchronously(&expired);
}

void CStepperCmdRunner::makeCurrent(IStepperCmd* command)
{
    m_current = command;
    // The callback must be set before prepare, which may report at once. Without it the report
    // would be lost and the chart would stay in kIdle.
    m_current->setCB(this);
    m_current->prepare();
}

void CStepperCmdRunner::startNext()
{
    if (m_pending.empty()) return;
    IStepperCmd* next = m_pending.front();
    // Leaves the list before becoming current, so that no command is owned twice; mergePending
    // checks this.
    m_pending.pop_front();
    makeCurrent(next);
}

void CStepperCmdRunner::checkPending()
{
    if (!m_pending.empty()) post(m_evCheckPending);
}

void CStepperCmdRunner::enableTrigger()
{
    // A command without a trigger reports triggered inside this call. As that only posts an event,
    // it is handled after the transition to kPrepared has ended.
    if (m_current != nullptr) m_current->enableTrigger(true);
}

void CStepperCmdRunner::disableTrigger()
{
    m_current->enableTrigger(false);
}

void CStepperCmdRunner::prepareCurrent()
{
    m_current->prepare();
}

void CStepperCmdRunner::startExecution()
{
    // The flag, the start time and the supervision are set up before execute, because the done
    // report may come from another thread straight away and uses the first two.
    m_interruptPending = true;
    m_calculatedTimeUs = m_current->getCalculatedTimeUs();
    OSSI::IOSServiceMGR::getTimeStamp(m_startTime);
    std::int32_t ms = m_calculatedTimeUs / 1000;
    // 45678 us give 45 ms and a supervision of 245 ms; 10000 us give 210 ms; 9999 us give 9 ms,
    // which is replaced by 3000 and ends at 3200 ms.
    if (ms < 10) ms = 3000;
    stop();
    startOnce(static_cast<std::uint32_t>(ms + 200));
    m_current->execute();
}

void CStepperCmdRunner::doneAction()
{
    const std::int32_t elapsed = elapsedUs();
    stop();
    traceLine(TCSI::Level::Info, "Stepper needed ", elapsed, " us (Calculated: ", m_calculatedTimeUs,
              " us, Interrupt: ", m_interruptTimeUs.load(), " us)");
    QEL_ASSERT(m_current != nullptr);
    m_current->finish();
    m_position->set(m_current->getPosition());
    // The command is still current during the callback, which may read it but not keep it. A
    // command added from there is queued or merged, and startNext below picks up the queue.
    if (m_runnerCB != nullptr) m_runnerCB->onCmdDone(m_current);
    delete m_current;
    m_current = nullptr;
    startNext();
}

void CStepperCmdRunner::failureAction()
{
    const std::int32_t elapsed = elapsedUs();
    stop();
    traceLine(TCSI::Level::Warning, "Stepper failed at ", elapsed, " us!");
    if (m_current != nullptr) m_current->finish();
    // The position observable is left as it was, and the queue goes on with the next command.
    if (m_runnerCB != nullptr) m_runnerCB->onCmdFailed(m_current);
    delete m_current;
    m_current = nullptr;
    startNext();
}

// Needs no timer stop, because the supervision runs only in kExecuting and this action is reached
// from other states. finish still has to be called so that the trigger lets go of the command.
void CStepperCmdRunner::abortAction()
{
    if (m_current != nullptr) {
        m_current->finish();
        delete m_current;
        m_current = nullptr;
    }
    startNext();
}

// A guard with side effects: commands that the current one takes over are deleted here. After a
// true result the prepared motion is out of date and has to be prepared again.
bool CStepperCmdRunner::mergePending()
{
    if (m_current == nullptr || !m_current->isMergeable()) return false;
    bool merged = false;
    auto it = m_pending.begin();
    while (it != m_pending.end()) {
        QEL_ASSERT(*it != m_current);
        if (m_current->merge(*it)) {
            merged = true;
            delete *it;
            m_pending.erase(it);
            it = m_pending.begin();
            if (it == m_pending.end()) break;
        }
        ++it;
    }
    return merged;
}

std::int32_t CStepperCmdRunner::elapsedUs() const
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    return OSSI::IOSServiceMGR::getElapsedMicroseconds(m_startTime, now);
}

}  // namespace UHD
