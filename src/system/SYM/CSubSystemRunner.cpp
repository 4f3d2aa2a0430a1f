#include "system/SYM/CSubSystemRunner.h"

#include <mutex>

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMFrameworkEvents.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THMI/IThreadOwner.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/SYMEvents.h"
#include "system/SYM/TraceChannel.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace SYM {

using SubSystemRunnerLeaf = OXF::OMLeafStateOf<CSubSystemRunner>;
using SubSystemRunnerComposite = OXF::OMOrStateOf<CSubSystemRunner>;

// The states of the runner's statechart.
class CSubSystemRunner_ROOT final : public OXF::OMComponentStateOf<CSubSystemRunner> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CSubSystemRunner_Registered final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_Booting final : public SubSystemRunnerComposite { using SubSystemRunnerComposite::SubSystemRunnerComposite; };
class CSubSystemRunner_SubSystemCreated final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_RelationsResolved final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_ConfigurationRead final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_NEXTHelperState final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_Running final : public SubSystemRunnerComposite { using SubSystemRunnerComposite::SubSystemRunnerComposite; };
class CSubSystemRunner_Initializing final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_Calibrating final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_ModeChangePrepared final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_EnteringRunMode final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_RunModeEntered final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_TerminationPrepared final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_Terminating final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };
class CSubSystemRunner_FatalErrorOccured final : public SubSystemRunnerLeaf { using SubSystemRunnerLeaf::SubSystemRunnerLeaf; };

// What a step's confirmation finds of its runner: the runner (null once it is gone) and the
// number of the token step still open (0 for none).
struct CSubSystemRunner::StepLink {
    std::mutex mutex;
    CSubSystemRunner* runner = nullptr;
    std::uint32_t openStep = 0;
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
    void report(bool failed)
    {
        {
            std::lock_guard lock(m_link->mutex);
            CSubSystemRunner* runner = m_link->runner;
            if (runner != nullptr && m_link->openStep == m_step) {
                m_link->openStep = 0;
                if (failed) {
                    runner->fatalError();
                } else {
                    runner->stepDone();
                }
            }
        }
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

bool CLiveRunners::waitUntilNone(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_none.wait_for(lock, limit, [this] { return m_count == 0; });
}

CSubSystemRunner::CSubSystemRunner(SYMI::ISubSystemMGR* manager, SYMI::IManagerCB* systemCallback,
                                   std::shared_ptr<CLiveRunners> live)
    : OMReactive(manager->getThread()),
      m_manager(manager),
      m_systemCallback(systemCallback),
      m_name(manager->getName()),
      m_link(std::make_shared<StepLink>()),
      m_live(std::move(live))
{
    QEL_ASSERT(systemCallback != nullptr);
    if (m_live) m_live->add();
    m_link->runner = this;
    auto* root = new CSubSystemRunner_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    m_states[Registered] = new CSubSystemRunner_Registered(*this, Registered, root, root);
    auto* booting = new CSubSystemRunner_Booting(*this, Booting, root);
    m_states[Booting] = booting;
    m_states[SubSystemCreated] = new CSubSystemRunner_SubSystemCreated(*this, SubSystemCreated, booting, root);
    m_states[RelationsResolved] = new CSubSystemRunner_RelationsResolved(*this, RelationsResolved, booting, root);
    m_states[ConfigurationRead] = new CSubSystemRunner_ConfigurationRead(*this, ConfigurationRead, booting, root);
    m_states[NEXTHelperState] = new CSubSystemRunner_NEXTHelperState(*this, NEXTHelperState, booting, root);
    auto* running = new CSubSystemRunner_Running(*this, Running, root);
    m_states[Running] = running;
    m_states[Initializing] = new CSubSystemRunner_Initializing(*this, Initializing, running, root);
    m_states[Calibrating] = new CSubSystemRunner_Calibrating(*this, Calibrating, running, root);
    m_states[ModeChangePrepared] = new CSubSystemRunner_ModeChangePrepared(*this, ModeChangePrepared, running, root);
    m_states[EnteringRunMode] = new CSubSystemRunner_EnteringRunMode(*this, EnteringRunMode, running, root);
    m_states[RunModeEntered] = new CSubSystemRunner_RunModeEntered(*this, RunModeEntered, running, root);
    m_states[TerminationPrepared] = new CSubSystemRunner_TerminationPrepared(*this, TerminationPrepared, root, root);
    m_states[Terminating] = new CSubSystemRunner_Terminating(*this, Terminating, root, root);
    m_states[FatalErrorOccured] = new CSubSystemRunner_FatalErrorOccured(*this, FatalErrorOccured, root, root);
    setRootState(root);
    m_booster.setThread(getThread());
    startBehavior();
}

CSubSystemRunner::~CSubSystemRunner()
{
    {
        std::lock_guard lock(m_link->mutex);
        m_link->runner = nullptr;
    }
    delete m_manager;
    cancelTimeout(m_terminateTimeout);
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
    if (m_live) m_live->remove();
}

bool CSubSystemRunner::isIn(State state) const
{
    return m_states[state]->isIn();
}

bool CSubSystemRunner::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout == nullptr || timeout != m_terminateTimeout) return false;
    m_terminateTimeout = nullptr;
    return true;
}

// Senders (main thread).

void CSubSystemRunner::sendNextStep()
{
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
    if (!send(event)) delete event;
}

// Reports.

void CSubSystemRunner::stepDone()
{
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
    m_stepName = stepName;
    std::uint32_t step = 0;
    {
        std::lock_guard lock(m_link->mutex);
        step = ++m_link->lastStep;
        if (step == 0) step = ++m_link->lastStep;
        m_link->openStep = step;
    }
    return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(new StepConfirmation(m_link, step)));
}

bool CSubSystemRunner::abandonStep()
{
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
    m_created = true;
    recordStepStart();
    m_manager->doCreateSubSystem();
    logStepTime("CreatingSubSystem");
    reportDone();
}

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
    m_manager->doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(m_systemCallback)));
}

void CSubSystemRunner::doTerminate()
{
    if (!m_created) return;
    traceStep("->doTerminate()");
    m_manager->doTerminate();
}

void CSubSystemRunner::onSystemInitialized()
{
    recordStepStart();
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
    if (abandonStep()) reportDone();
}

// The statechart.

bool CSubSystemRunner::isEvent(std::int16_t id) const
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    return event != nullptr && event->isTypeOf(id);
}

template <class Action>
int CSubSystemRunner::transition(State from, Action action, State to)
{
    m_states[from]->exitState();
    action();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

void CSubSystemRunner::entryAction(int state)
{
    switch (state) {
    case NEXTHelperState: incNullConfig(); break;
    case EnteringRunMode: m_enteringRunMode.store(true); break;
    case TerminationPrepared: doPrepareTerminate(); break;
    case Terminating: m_terminateTimeout = scheduleTimeout(terminateDelayMs, nullptr); break;
    case FatalErrorOccured:
        if (m_created) m_manager->onFatalError();
        break;
    default: break;
    }
}

void CSubSystemRunner::exitAction(int state)
{
    switch (state) {
    case NEXTHelperState: decNullConfig(); break;
    case EnteringRunMode: m_enteringRunMode.store(false); break;
    case Terminating:
        cancelTimeout(m_terminateTimeout);
        reportDone();
        break;
    default: break;
    }
}

int CSubSystemRunner::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[Registered]->enterDefault();
    case Booting:
        doCreateSubSystem();
        return m_states[SubSystemCreated]->enterDefault();
    case Running:
        doInitialize();
        return m_states[Initializing]->enterDefault();
    default: return 0;
    }
}

int CSubSystemRunner::takeEventIn(int state)
{
    const auto none = [] {};
    switch (state) {
    case Registered:
        if (isEvent(evSYMNextStep::eventId)) return transition(Registered, none, Booting);
        if (isEvent(evSYMTerminate::eventId)) return transition(Registered, none, TerminationPrepared);
        return 0;
    case Booting:
        if (isEvent(evSYMFatalError::eventId)) return transition(Booting, none, FatalErrorOccured);
        if (isEvent(evSYMTerminate::eventId)) return transition(Booting, none, TerminationPrepared);
        return 0;
    case SubSystemCreated:
    case RelationsResolved:
    case ConfigurationRead:
    case NEXTHelperState: return takeInBooting(state);
    case Running:
        if (isEvent(evSYMTerminate::eventId)) return transition(Running, [this] { leaveRunning(); }, TerminationPrepared);
        if (isEvent(evSYMFatalError::eventId)) return transition(Running, [this] { leaveRunning(); }, FatalErrorOccured);
        if (isEvent(evSYMSystemCalibrated::eventId)) {
            m_manager->onSystemCalibrated();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (isEvent(evSYMSystemInitialized::eventId)) {
            onSystemInitialized();
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    case Initializing:
    case Calibrating:
    case ModeChangePrepared:
    case EnteringRunMode:
    case RunModeEntered: return takeInRunning(state);
    case TerminationPrepared:
        if (isEvent(evSYMTerminate::eventId)) return transition(TerminationPrepared, [this] { doTerminate(); }, Terminating);
        return 0;
    case Terminating: {
        const OXF::IOxfEvent* event = getCurrentEvent();
        if (event->isTypeOf(OXF::OMTimeoutEventId) && m_terminateTimeout != nullptr && event == m_terminateTimeout) {
            m_states[Terminating]->exitState();
            setShouldTerminate();
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    }
    case FatalErrorOccured:
        if (isEvent(evSYMTerminate::eventId)) return transition(FatalErrorOccured, none, TerminationPrepared);
        return 0;
    default: return 0;
    }
}

int CSubSystemRunner::takeInBooting(int state)
{
    if (!isEvent(evSYMNextStep::eventId) && !(state == NEXTHelperState && isEvent(OXF::OMNullEventId))) return 0;
    switch (state) {
    case SubSystemCreated:
        if (doResolveRelations()) return transition(SubSystemCreated, [this] { reportDone(); }, RelationsResolved);
        m_systemCallback->fatalError();
        m_booster.restore();
        return OXF::IOxfReactive::eventConsumed;
    case RelationsResolved:
        if (doReadConfiguration()) return transition(RelationsResolved, [this] { reportDone(); }, ConfigurationRead);
        m_systemCallback->fatalError();
        m_booster.restore();
        return OXF::IOxfReactive::eventConsumed;
    case ConfigurationRead: return transition(ConfigurationRead, [] {}, NEXTHelperState);
    case NEXTHelperState:
        if (!isEvent(OXF::OMNullEventId)) return 0;
        return transition(Booting, [] {}, Running);
    default: return 0;
    }
}

int CSubSystemRunner::takeInRunning(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case Initializing:
        if (isEvent(evSYMNextStep::eventId)) return transition(Initializing, [this] { doCalibrate(); }, Calibrating);
        return 0;
    case Calibrating:
        if (isEvent(evSYMNextStep::eventId)) return transition(Calibrating, [this] { doPostCalibrate(); }, ModeChangePrepared);
        return 0;
    case ModeChangePrepared:
        if (isEvent(evSYMEnterRunMode::eventId)) {
            const auto* enter = static_cast<const evSYMEnterRunMode*>(event);
            const SYMI::ERunModes runMode = enter->runMode;
            const SYMI::ESYMISubModes subMode = enter->subMode;
            return transition(ModeChangePrepared, [&] { doEnterRunMode(runMode, subMode); }, EnteringRunMode);
        }
        return 0;
    case EnteringRunMode:
        if (isEvent(evSYMNextStep::eventId)) return transition(EnteringRunMode, [this] { doStart(); }, RunModeEntered);
        return 0;
    case RunModeEntered:
        if (isEvent(evSYMPrepareModeChange::eventId)) {
            const auto* prepare = static_cast<const evSYMPrepareModeChange*>(event);
            const SYMI::ERunModes runMode = prepare->runMode;
            const SYMI::ESYMISubModes subMode = prepare->subMode;
            return transition(RunModeEntered, [&] { doPrepareModeChange(runMode, subMode); }, ModeChangePrepared);
        }
        return 0;
    default: return 0;
    }
}

}  // namespace SYM
