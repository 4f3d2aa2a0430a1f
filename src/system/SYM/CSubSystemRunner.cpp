/*
 * Takes one subsystem manager through its lifecycle with a table-driven statechart. The senders
 * queue events from the main thread, and the chart's actions call the manager on its own thread.
 * Create, resolve and read are reported when the manager's call returns; the steps that hand out a
 * token are reported when the token confirms, through a link shared with the runner; the start
 * step reports nothing. The system manager waits for one report per awaited step, so each path
 * here must send exactly one.
 */
#include "system/SYM/CSubSystemRunner.h"

#include <mutex>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMFrameworkEvents.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THMI/IThreadOwner.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/SYMEvents.h"
#include "system/SYM/TraceChannel.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace SYM {

// The statechart as its rows. A runner asked to terminate before it runs goes to its
// termination at once, so that the system's shut-down does not wait for it.
struct CSubSystemRunner::CChart : OXF::OMChartOf<CSubSystemRunner, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {Registered,          ROOT},
        {Booting,             ROOT},
        {SubSystemCreated,    Booting},
        {RelationsResolved,   Booting},
        {ConfigurationRead,   Booting},
        {NEXTHelperState,     Booting},
        {Running,             ROOT},
        {Initializing,        Running},
        {Calibrating,         Running},
        {ModeChangePrepared,  Running},
        {EnteringRunMode,     Running},
        {RunModeEntered,      Running},
        {TerminationPrepared, ROOT},
        {Terminating,         ROOT},
        {FatalErrorOccured,   ROOT},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state              entry                       exit
        {EnteringRunMode,     &S::markEnteringRunMode,    &S::clearEnteringRunMode},
        {TerminationPrepared, &S::doPrepareTerminate,     {}},
        {Terminating,         &S::scheduleTerminateDone,  &S::endTerminating},
        {FatalErrorOccured,   &S::onFatalErrorEntered,    {}},
    };
    // Two rows with the same source and trigger work as if and else: the guard performs the
    // manager's step, and the bare row below it reports the refusal and stays. Counting the
    // next-step events, the first creates, the second resolves, the third reads the configuration,
    // the fourth passes through NEXTHelperState into Running and initialises, the fifth calibrates
    // and the sixth post-calibrates.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source             trigger                          guard                     actions                      target
        {Registered,          evSYMNextStep::eventId,          {},                       {},                          Booting},
        {Registered,          evSYMTerminate::eventId,         {},                       {},                          TerminationPrepared},
        {Booting,             OXF::OMDefault,                  {},                       &S::doCreateSubSystem,       SubSystemCreated},
        {SubSystemCreated,    evSYMNextStep::eventId,          &S::doResolveRelations,   &S::reportDone,              RelationsResolved},
        {SubSystemCreated,    evSYMNextStep::eventId,          {},                       &S::reportFatalError,        SubSystemCreated},
        {RelationsResolved,   evSYMNextStep::eventId,          &S::doReadConfiguration,  &S::reportDone,              ConfigurationRead},
        {RelationsResolved,   evSYMNextStep::eventId,          {},                       &S::reportFatalError,        RelationsResolved},
        {ConfigurationRead,   evSYMNextStep::eventId,          {},                       {},                          NEXTHelperState},
        {NEXTHelperState,     OXF::OMCompletion,               {},                       {},                          Running},
        {Booting,             evSYMFatalError::eventId,        {},                       {},                          FatalErrorOccured},
        {Booting,             evSYMTerminate::eventId,         {},                       {},                          TerminationPrepared},
        {Running,             OXF::OMDefault,                  {},                       &S::doInitialize,            Initializing},
        {Initializing,        evSYMNextStep::eventId,          {},                       &S::doCalibrate,             Calibrating},
        {Calibrating,         evSYMNextStep::eventId,          {},                       &S::doPostCalibrate,         ModeChangePrepared},
        {ModeChangePrepared,  evSYMEnterRunMode::eventId,      {},                       &S::enterTakenRunMode,       EnteringRunMode},
        {EnteringRunMode,     evSYMNextStep::eventId,          {},                       &S::doStart,                 RunModeEntered},
        {RunModeEntered,      evSYMPrepareModeChange::eventId, {},                       &S::prepareTakenModeChange,  ModeChangePrepared},
        {Running,             evSYMTerminate::eventId,         {},                       &S::leaveRunning,            TerminationPrepared},
        {Running,             evSYMFatalError::eventId,        {},                       &S::leaveRunning,            FatalErrorOccured},
        {Running,             evSYMSystemCalibrated::eventId,  {},                       &S::onSystemCalibrated,      OXF::OMStay},
        {Running,             evSYMSystemInitialized::eventId, {},                       &S::onSystemInitialized,     OXF::OMStay},
        {TerminationPrepared, evSYMTerminate::eventId,         {},                       &S::doTerminate,             Terminating},
        {Terminating,         &S::m_terminateTimeout,          {},                       &S::setShouldTerminate,      OXF::OMNoTarget},
        {FatalErrorOccured,   evSYMTerminate::eventId,         {},                       {},                          TerminationPrepared},
    };
};

// What a step's confirmation finds of its runner: the runner (null once it is gone) and the
// number of the token step still open (0 for none).
struct CSubSystemRunner::StepLink {
    // Guards the members below, which the manager's thread and the thread that ends a token both
    // use.
    std::mutex mutex;
    CSubSystemRunner* runner = nullptr;
    std::uint32_t openStep = 0;
    // Number given out last; it keeps counting, so a late confirmation carries a number that no
    // longer matches.
    std::uint32_t lastStep = 0;
};

// The callback of one token step. The token calls it once (fatalError from fail, or stepDone
// at its end); it passes the report on only while its step is the open one, then deletes itself.
class CSubSystemRunner::StepConfirmation final : public SYMI::IManagerCB {
public:
    StepConfirmation(std::shared_ptr<StepLink> link, std::uint32_t step) : m_link(std::move(link)), m_step(step) {}

    void stepDone() override { report(false); }
    void fatalError() override { report(true); }

private:
    // The lock is held during the call into the runner. The runner's destructor takes the same
    // lock before it goes on, so the runner cannot vanish in the middle of a report. The mutex is
    // not recursive: what is called from here must not open or abandon a step.
    void report(bool failed)
    {
        {
            std::lock_guard lock(m_link->mutex);
            CSubSystemRunner* runner = m_link->runner;
            if (runner != nullptr && m_link->openStep == m_step) {
                // Closed before the report, so that a following abandonStep finds nothing open and
                // does not report the same step again.
                m_link->openStep = 0;
                if (failed) {
                    runner->fatalError();
                } else {
                    runner->stepDone();
                }
            }
        }
        // Only after the lock is released: this object may hold the last reference to the link,
        // and the mutex would be destroyed while locked.
        delete this;
    }

    std::shared_ptr<StepLink> m_link;
    const std::uint32_t m_step;
};

void CLiveRunners::add()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void CLiveRunners::remove()
{
    std::lock_guard lock(m_mutex);
    QEL_ASSERT(m_count != 0);
    if (--m_count == 0) m_none.notify_all();
}

// The condition is tested before waiting, so with no runner left this returns true at once. At the
// limit the result is the condition's value at that moment.
bool CLiveRunners::waitUntilNone(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_none.wait_for(lock, limit, [this] { return m_count == 0; });
}

CSubSystemRunner::CSubSystemRunner(SYMI::ISubSystemMGR* manager, SYMI::IManagerCB* systemCallback,
                                   std::shared_ptr<CLiveRunners> live)
    : OMTableReactive(manager->getThread()),
      m_manager(manager),
      m_systemCallback(systemCallback),
      m_name(manager->getName()),
      m_link(std::make_shared<StepLink>()),
      m_live(std::move(live))
{
    QEL_ASSERT(systemCallback != nullptr);
    if (m_live) m_live->add();
    // Set before the behaviour starts, because each later step token reports through this link.
    m_link->runner = this;
    makeChart(CChart::table());
    m_booster.setThread(getThread());
    startBehavior();
}

CSubSystemRunner::~CSubSystemRunner()
{
    {
        // The link is cut first and the lock released before the manager is deleted. A token that
        // ends during that deletion then finds no runner and is dropped, and it can take the lock
        // without blocking.
        std::lock_guard lock(m_link->mutex);
        m_link->runner = nullptr;
    }
    delete m_manager;
    cancelTimeout(m_terminateTimeout);
    // Gone before the end of the program may wait for no runner any more.
    dropChart();
    if (m_live) m_live->remove();
}

bool CSubSystemRunner::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // True only for the runner's own timer. Its pointer is cleared, so that a later cancelTimeout
    // does not work on a destroyed timer.
    if (timeout == nullptr || timeout != m_terminateTimeout) return false;
    m_terminateTimeout = nullptr;
    return true;
}

// Senders (main thread).

void CSubSystemRunner::sendNextStep()
{
    // The next step out of EnteringRunMode is doStart, which sends no report, so it goes out
    // without a boost; other steps keep theirs until their report restores it. The statechart sets
    // the flag on the manager's thread, hence the atomic.
    if (!m_enteringRunMode.load()) m_booster.raise();
    recordStepSent();
    sendOrFail(new evSYMNextStep);
}

void CSubSystemRunner::sendEnterRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode)
{
    m_booster.raise();
    recordStepSent();
    sendOrFail(new evSYMEnterRunMode(runMode, subMode));
}

void CSubSystemRunner::sendPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode)
{
    m_booster.raise();
    recordStepSent();
    sendOrFail(new evSYMPrepareModeChange(runMode, subMode));
}

void CSubSystemRunner::sendTerminate()
{
    sendOrFail(new evSYMTerminate);
}

void CSubSystemRunner::sendSystemCalibrated()
{
    sendOrFail(new evSYMSystemCalibrated);
}

void CSubSystemRunner::sendSystemInitialized()
{
    sendOrFail(new evSYMSystemInitialized);
}

void CSubSystemRunner::sendFatalError()
{
    auto* event = new evSYMFatalError;
    // A refused event still belongs to the sender and is deleted here. The broadcast then goes on
    // to the remaining runners.
    if (!send(event)) delete event;
}

// Reports.

void CSubSystemRunner::stepDone()
{
    // Reached from the step's confirmation with the link's lock held, and only for the step that
    // is still open.
    logStepTime(m_stepName);
    m_systemCallback->stepDone();
    m_booster.restore();
}

void CSubSystemRunner::fatalError()
{
    logStepTime(m_stepName);
    m_systemCallback->fatalError();
    m_booster.restore();
}

void CSubSystemRunner::reportDone()
{
    m_systemCallback->stepDone();
    m_booster.restore();
}

SYMI::CConfirmationTokenPtr CSubSystemRunner::newStepToken(const char* stepName)
{
    // Kept for the timing line, which is written when the confirmation arrives and not when the
    // manager's call returns.
    m_stepName = stepName;
    std::uint32_t step = 0;
    {
        std::lock_guard lock(m_link->mutex);
        step = ++m_link->lastStep;
        // Zero stands for no open step, so after the counter wraps from 4294967295 to 0 the next
        // number is 1.
        if (step == 0) step = ++m_link->lastStep;
        m_link->openStep = step;
    }
    return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(new StepConfirmation(m_link, step)));
}

bool CSubSystemRunner::abandonStep()
{
    // Takes the same lock as the confirmation's report, so one of the two closes the step and the
    // other finds it closed. That is how a step gets a single done report.
    std::lock_guard lock(m_link->mutex);
    const bool open = m_link->openStep != 0;
    m_link->openStep = 0;
    return open;
}

void CSubSystemRunner::traceStep(const char* text, const std::string& detail)
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, TCSI::Category::Slave, m_name, text, detail);
}

void CSubSystemRunner::logStepTime(const std::string& step)
{
    if (step.empty()) return;
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    // Whole milliseconds, rounded down. A step sent at 0, started at 6200 and done at 9900
    // microseconds gives 3 ms with a delay of 6 ms, and both are traced. A delay of 4900 counts as
    // 4 and is left out, and with less than 1 ms of work nothing is traced.
    const std::int32_t took = OSSI::IOSServiceMGR::getElapsedMicroseconds(m_stepStart, now) / 1000;
    const std::int32_t delayed = OSSI::IOSServiceMGR::getElapsedMicroseconds(m_stepSent.load(), m_stepStart) / 1000;
    if (delayed > 4) {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, TCSI::Category::Slave, m_name, "::", step, " elapsed ",
                  took, " ms", " (+", delayed, " ms)");
    } else if (took > 0) {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, TCSI::Category::Slave, m_name, "::", step, " elapsed ",
                  took, " ms");
    }
}

// Step operations (manager's thread).

void CSubSystemRunner::doCreateSubSystem()
{
    traceStep("->doCreateSubSystem()");
    // Set before the call: from here on the manager also gets its prepare-terminate, terminate and
    // fatal-error calls.
    m_created = true;
    recordStepStart();
    m_manager->doCreateSubSystem();
    logStepTime("CreatingSubSystem");
    reportDone();
}

// Runs as a guard, so the manager's work is done while the statechart chooses its row. The result
// selects the report, which the row's action sends; reporting here too would count the step twice.
bool CSubSystemRunner::doResolveRelations()
{
    traceStep("->doResolveRelations()");
    recordStepStart();
    const bool resolved = m_manager->doResolveRelations();
    logStepTime("ResolvingRelations");
    return resolved;
}

bool CSubSystemRunner::doReadConfiguration()
{
    traceStep("->doReadConfiguration()");
    recordStepStart();
    const bool read = m_manager->doReadConfiguration();
    logStepTime("ReadingConfiguration");
    return read;
}

void CSubSystemRunner::doInitialize()
{
    traceStep("->doInitialize()");
    recordStepStart();
    // The step is not over when this call returns: it ends when the token confirms, which may be
    // during the call or much later.
    m_manager->doInitialize(newStepToken("Initializing"));
}

void CSubSystemRunner::doCalibrate()
{
    traceStep("->doCalibrate()");
    recordStepStart();
    m_manager->doCalibrate(newStepToken("Calibrating"));
}

void CSubSystemRunner::doPostCalibrate()
{
    traceStep("->doPostCalibrate()");
    recordStepStart();
    m_manager->doPostCalibrate(newStepToken("PostCalibrating"));
}

void CSubSystemRunner::doEnterRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode)
{
    traceStep("->doEnterRunMode(", CSystemMGR::getRunModeName(runMode, subMode) + ")");
    recordStepStart();
    m_manager->doEnterRunMode(runMode, subMode, newStepToken("EnteringRunMode"));
}

void CSubSystemRunner::doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode)
{
    traceStep("->doPrepareModeChange()");
    recordStepStart();
    m_manager->doPrepareModeChange(runMode, subMode, newStepToken("PreparingModeChange"));
}

void CSubSystemRunner::doStart()
{
    traceStep("->doStart()");
    m_booster.restore();
    recordStepStart();
    // No token and no report: the statechart goes on to RunModeEntered, and the system manager
    // does not wait.
    m_manager->doStart();
    logStepTime("Starting");
}

void CSubSystemRunner::doPrepareTerminate()
{
    if (!m_created) {
        // Never created: nothing of the manager to prepare.
        reportDone();
        return;
    }
    traceStep("->doPrepareTerminate()");
    // This token reports straight to the system manager's callback and not through the step link,
    // so abandonStep does not affect it and no timing line is written.
    m_manager->doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(m_systemCallback)));
}

void CSubSystemRunner::doTerminate()
{
    // The done report does not come from here but from endTerminating, once the delay is over.
    if (!m_created) return;
    traceStep("->doTerminate()");
    m_manager->doTerminate();
}

void CSubSystemRunner::onSystemInitialized()
{
    recordStepStart();
    // A broadcast and not a step of the walk, so no report follows; it is traced from 6 ms on.
    m_manager->onSystemInitialized();
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    const std::int32_t took = OSSI::IOSServiceMGR::getElapsedMicroseconds(m_stepStart, now) / 1000;
    if (took > 5) {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, TCSI::Category::Slave, m_name,
                  "->onSystemInitialized()", " elapsed ", took, " ms");
    }
}

// Leaving the running state: the manager hears of it, and a token step still open is closed
// here, so its late confirmation cannot stand for a later step.
void CSubSystemRunner::leaveRunning()
{
    m_manager->doDeactivate();
    // If terminate arrives while the token of step 1 is out, openStep goes from 1 to 0 and done is
    // reported here; the late confirmation compares 1 with 0 and is dropped. Without an open step
    // nothing is reported, as the system manager waits for nothing.
    if (abandonStep()) reportDone();
}

// The statechart's further actions.

void CSubSystemRunner::enterTakenRunMode()
{
    // The event is there only during its own transition, so the modes are read here and passed on
    // by value.
    const auto& enter = OXF::takenEvent<evSYMEnterRunMode>(*this);
    doEnterRunMode(enter.runMode, enter.subMode);
}

void CSubSystemRunner::prepareTakenModeChange()
{
    const auto& prepare = OXF::takenEvent<evSYMPrepareModeChange>(*this);
    doPrepareModeChange(prepare.runMode, prepare.subMode);
}

void CSubSystemRunner::onSystemCalibrated()
{
    m_manager->onSystemCalibrated();
}

void CSubSystemRunner::onFatalErrorEntered()
{
    // A manager that was not created yet has nothing to react with and is not called.
    if (m_created) m_manager->onFatalError();
}

void CSubSystemRunner::scheduleTerminateDone()
{
    m_terminateTimeout = scheduleTimeout(terminateDelayMs, nullptr);
}

void CSubSystemRunner::endTerminating()
{
    // Has an effect when the state is left before the timer has run out.
    cancelTimeout(m_terminateTimeout);
    reportDone();
}

void CSubSystemRunner::reportFatalError()
{
    // The guard has already written the timing line and no token is involved, so this differs from
    // fatalError only in tracing nothing.
    m_systemCallback->fatalError();
    m_booster.restore();
}

}  // namespace SYM
