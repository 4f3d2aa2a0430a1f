/*
 * Brings a command's execution and time-out onto the runner's thread as events of a small
 * statechart. A start queues an execute event with its run number; rootTakeEvent notes that
 * number, and the guards compare it with the command's current run. A wait request leads to
 * checkTimeout, where a timer counts down until it expires or is cancelled. One execute event is
 * reused between starts, and m_executeQueued hands it back and forth between the starting thread
 * and the runner.
 */
#include "commands/CMDI/CAsyncRunner.h"

#include <algorithm>

#include "commands/CMDI/CMDIEvents.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace CMDI {

using CRunner = ICmd::CAsyncRunner;

class CRunner::CTimeout : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CTimeout(CRunner& runner) : m_runner(runner) {}
    void receive(const MSGI::CMsgTimer&) override { m_runner.onExpired(); }

private:
    CRunner& m_runner;
};

// The runner's own execute event: from the heap, as it lives as long as its runner.
struct CRunner::COwnExecute : evCMDIDoExecute {
    // Deletion after consumption is off, as m_execute would otherwise dangle at the next start.
    COwnExecute() : evCMDIDoExecute(0) { setDeleteAfterConsume(false); }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block) { ::operator delete(block); }
};

// The statechart as its rows. An execute event of a run that is over (terminated, or started
// again since) does nothing.
struct CRunner::CChart : OXF::OMChartOf<CRunner, CChart> {
    static constexpr OXF::OMStateNode states[] = {{ROOT}, {running, ROOT}, {checkTimeout, ROOT}};
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state     entry              exit
        {checkTimeout, &S::beginTiming,  &S::endTiming},
    };
    // The three execute rows depend on their order, since each guard also holds whenever the one
    // above it does. A current run whose variables bind is executed, a current run whose binding
    // fails is failed, and the unguarded row swallows an outdated event.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source    trigger                        guard                  actions             target
        {running,     evCMDIDoExecute::eventId,      &S::bindsTakenRun,      &S::executeCommand, OXF::OMStay},
        {running,     evCMDIDoExecute::eventId,      &S::isTakenRunCurrent,  &S::failCommand,    OXF::OMStay},
        {running,     evCMDIDoExecute::eventId,      {},                     {},                 OXF::OMStay},
        {running,     evCMDIWaitForTimeout::eventId, &S::isCommandRunning,   &S::startTimer,     checkTimeout},
        {checkTimeout, evCMDICancelTimeout::eventId, {},                     {},                 running},
    };
};

CRunner::CAsyncRunner(ICmd& command, OXF::OMThread* thread)
    : OMTableReactive(thread), m_command(command), m_execute(new COwnExecute)
{
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CRunner::~CAsyncRunner()
{
    if (OXF::OMThread* thread = getThread()) {
        OXF::OMThreadManager::instance().withThread(thread, [this](OXF::OMThread* t) { t->cancelEventsOfDestroyed(this); });
    }
    // The runner can be destroyed while its own event is being handled, for instance from within
    // the command's execution. The event is still in use then, so it is marked for deletion after
    // consumption instead of being deleted here.
    if (getCurrentEvent() == m_execute) {
        m_execute->setDeleteAfterConsume(true);
    } else {
        delete m_execute;
    }
    delete m_timer;
}

void CRunner::sendExecute(std::uint32_t run)
{
    // Starts come one at a time (ICmd.h): only the runner's take clears the mark meanwhile.
    if (m_executeQueued.load(std::memory_order_acquire)) {
        // The own event still waits with an earlier run number, so the new run travels in an event
        // of its own. With run 4 queued and run 5 started, event 4 later fails the comparison and
        // event 5 executes.
        sendOrFail(new evCMDIDoExecute(run));
        return;
    }
    m_executeQueued.store(true, std::memory_order_relaxed);
    m_execute->run = run;
    if (send(m_execute)) return;
    // An event that was not queued will never be taken, so the mark is reset here; otherwise each
    // later start would allocate.
    m_executeQueued.store(false, std::memory_order_release);
    QEL_ASSERT(false);
}

int CRunner::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event == m_execute) {
        // Read before the event is free again for the next start (also from other threads).
        m_takenRun = m_execute->run;
        // The release pairs with the acquire in sendExecute: a start that sees the mark cleared
        // cannot overwrite the run number before it was read above.
        m_executeQueued.store(false, std::memory_order_release);
    } else if (event->isTypeOf(evCMDIDoExecute::eventId)) {
        m_takenRun = static_cast<const evCMDIDoExecute*>(event)->run;
    }
    return OMTableReactive::rootTakeEvent();
}

void CRunner::sendCancel()
{
    sendOrFail(new evCMDICancelTimeout);
}

bool CRunner::isTakenRunCurrent() const
{
    // The number rejects an event from before a restart; isRunning rejects one whose run has ended
    // without a new start.
    return m_takenRun == m_command.m_run.load(std::memory_order_acquire) && m_command.isRunning();
}

bool CRunner::bindsTakenRun()
{
    return isTakenRunCurrent() && m_command.bindVariables();
}

void CRunner::startTimer()
{
    if (m_timer == nullptr) m_timer = new CTimeout(*this);
    m_leftMs = OXF::takenEvent<evCMDIWaitForTimeout>(*this).milliseconds;
    startLap();
}

void CRunner::beginTiming()
{
    m_timing.store(true, std::memory_order_relaxed);
}

void CRunner::endTiming()
{
    m_timing.store(false, std::memory_order_relaxed);
    m_leftMs = 0;
    if (m_timer != nullptr) m_timer->stop();
}

void CRunner::startLap()
{
    // A long wait is split into laps, and m_leftMs holds what remains after the current one. If
    // maxLapMs were 1000, a wait of 2500 would run as 1000, 1000 and 500, and only the third
    // expiry would end it.
    const std::int32_t lap = std::min(m_leftMs, maxLapMs);
    m_leftMs -= lap;
    if (m_timer->isRunning()) m_timer->stop();
    m_timer->startOnce(static_cast<std::uint32_t>(lap));
}

// The timer's handler, on the session's thread.
void CRunner::onExpired()
{
    if (m_leftMs > 0) {
        startLap();
        return;
    }
    // The wait is cancelled before the handler runs, so this call cannot cancel a new wait that
    // onTimeout begins. A command that is no longer running gets no time-out.
    m_command.cancelTimeout();
    if (m_command.isRunning()) m_command.onTimeout();
}

}  // namespace CMDI
