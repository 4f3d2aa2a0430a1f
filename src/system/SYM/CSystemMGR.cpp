#include "system/SYM/CSystemMGR.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "framework/THM/CThreadMgr.h"
#include "system/SYM/CSubSystemRunner.h"
#include "system/SYM/IAbortInfo.h"
#include "system/SYM/SYMEvents.h"
#include "system/SYM/TraceChannel.h"
#include "system/SYMI/IChangeRunModeCB.h"
#include "system/SYMI/ISubSystemMGR.h"
#include "system/VER/CVersionInfo.h"

namespace SYM {

namespace {

// The instance and the end-of-system flag. The lock orders every use of the instance from
// outside against its end, and the flag's signal against its deletion.
constinit std::mutex g_instanceLock;
constinit std::atomic<CSystemMGR*> g_instance{nullptr};
OXF::OMOSEventFlag* g_endOfSystem = nullptr;
// The runners of the instance, which outlive it.
std::shared_ptr<CLiveRunners> g_liveRunners;
// A termination request made while no system manager existed.
bool g_terminationRequested = false;
std::atomic<void (*)()> g_startedHook{nullptr};
std::atomic<void (*)()> g_startFailedHook{nullptr};
// Whether the system of this process went into its fatal-error state, and whether a system
// whose start-up fails ends by itself.
std::atomic<bool> g_fatalError{false};
std::atomic<bool> g_endAfterStartFailure{false};

using TCSI::Category::Default;
using TCSI::Category::Master;

template <class... Items>
void info(const Items&... items)
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, Master, items...);
}

}  // namespace

using SystemMGRLeaf = OXF::OMLeafStateOf<CSystemMGR>;
using SystemMGRComposite = OXF::OMOrStateOf<CSystemMGR>;

// The states of the system manager's statechart.
class CSystemMGR_ROOT final : public OXF::OMComponentStateOf<CSystemMGR> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CSystemMGR_WaitOnFirstSubSystemRegister final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_WaitOnSubSystemRegister final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_BootingSubSystems final : public SystemMGRComposite { using SystemMGRComposite::SystemMGRComposite; };
class CSystemMGR_CreatingSubSystems final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_ResolvingRelations final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_ReadingConfiguration final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Initializing final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Calibrating final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Postcalibrating final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Started final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_SettingRunMode final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_RunModeSet final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_PrepareModeChange final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Terminate final : public SystemMGRComposite { using SystemMGRComposite::SystemMGRComposite; };
class CSystemMGR_PrepareTermination final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Terminating final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_Pause final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };
class CSystemMGR_FatalErrorOccured final : public SystemMGRLeaf { using SystemMGRLeaf::SystemMGRLeaf; };

// The callback a runner reports through: the report names the runner.
class CSystemMGR::RunnerCallback final : public SYMI::IManagerCB {
public:
    explicit RunnerCallback(CSystemMGR& owner) : m_owner(owner) {}
    void stepDone() override { m_owner.reportDone(m_runner); }
    void fatalError() override { m_owner.reportFatalError(m_runner); }
    void setRunner(const CSubSystemRunner* runner) { m_runner = runner; }

private:
    CSystemMGR& m_owner;
    const CSubSystemRunner* m_runner = nullptr;
};

// Creation, instance and the end of the system.

void CSystemMGR::create()
{
    {
        std::lock_guard lock(g_instanceLock);
        QEL_ASSERT(g_instance.load() == nullptr && g_endOfSystem == nullptr);
        g_endOfSystem = OXF::getOSFactory()->createEventFlag();
        g_fatalError = false;
        g_instance.store(new CSystemMGR);
        g_liveRunners = g_instance.load()->m_liveRunners;
    }
    g_instance.load()->startBehavior();
    std::lock_guard lock(g_instanceLock);
    if (g_terminationRequested) {
        g_terminationRequested = false;
        g_instance.load()->terminate();
    }
}

CSystemMGR& CSystemMGR::instance()
{
    CSystemMGR* manager = g_instance.load();
    QEL_ASSERT(manager != nullptr);
    return *manager;
}

CSystemMGR* CSystemMGR::findInstance()
{
    return g_instance.load();
}

void CSystemMGR::runUntilTerminated()
{
    OXF::OMOSEventFlag* flag = nullptr;
    std::shared_ptr<CLiveRunners> runners;
    {
        std::lock_guard lock(g_instanceLock);
        if (CSystemMGR* manager = g_instance.load()) {
            auto* event = new evSYMSubSystemsRegistered;
            if (!manager->send(event)) delete event;
        }
        flag = g_endOfSystem;
        runners = g_liveRunners;
    }
    QEL_ASSERT(flag != nullptr);
    flag->wait(OXF::OMOSEventFlag::waitForever);
    // The last runners delete their managers after they reported done, on their own threads.
    // A manager that never goes must not hold the end of the program.
    if (runners && !runners->waitUntilNone(std::chrono::seconds(10))) {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "a subsystem manager was not deleted within 10 s; ending without it");
    }
    std::lock_guard lock(g_instanceLock);
    g_instance.store(nullptr);
    g_liveRunners.reset();
    g_terminationRequested = false;
    delete g_endOfSystem;
    g_endOfSystem = nullptr;
}

void CSystemMGR::setStartFailedHook(void (*hook)())
{
    g_startFailedHook = hook;
}

void CSystemMGR::setStartedHook(void (*hook)())
{
    g_startedHook = hook;
}

bool CSystemMGR::hasFatalErrorOccurred()
{
    return g_fatalError.load();
}

void CSystemMGR::setEndAfterStartFailure(bool end)
{
    g_endAfterStartFailure = end;
}

void CSystemMGR::requestTermination()
{
    std::lock_guard lock(g_instanceLock);
    if (CSystemMGR* manager = g_instance.load()) {
        manager->terminate();
    } else {
        g_terminationRequested = true;
    }
}

void CSystemMGR::reportRelation(SYMI::ISubSystemMGR* manager)
{
    std::lock_guard lock(g_instanceLock);
    if (CSystemMGR* systemManager = g_instance.load()) systemManager->resolveRelation(manager);
}

bool CSystemMGR::isRegistered(const std::string& name)
{
    std::lock_guard lock(g_instanceLock);
    CSystemMGR* systemManager = g_instance.load();
    return systemManager != nullptr && systemManager->isSubSystemRegistered(name);
}

void CSystemMGR::raiseFatalError()
{
    std::lock_guard lock(g_instanceLock);
    if (CSystemMGR* systemManager = g_instance.load()) systemManager->fatalError();
}

// The pause is over: the entry goes on, and nobody reaches the system manager any more, which
// the framework deletes once this step has returned.
void CSystemMGR::endOfSystem()
{
    {
        std::lock_guard lock(g_instanceLock);
        if (g_instance.load() == this) g_instance.store(nullptr);
        if (g_endOfSystem != nullptr) g_endOfSystem->signal();
    }
    setShouldTerminate();
}

std::string CSystemMGR::getRunModeName(std::int32_t runMode, std::int32_t subMode)
{
    return SYMI::getRunModeName(runMode, subMode);
}

CSystemMGR::CSystemMGR()
    : OMReactive(nullptr),
      m_version(std::make_unique<VER::CVersionInfo>(VER::makeSystemVersion())),
      m_liveRunners(std::make_shared<CLiveRunners>())
{
    auto* root = new CSystemMGR_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    m_states[WaitOnFirstSubSystemRegister] =
        new CSystemMGR_WaitOnFirstSubSystemRegister(*this, WaitOnFirstSubSystemRegister, root, root);
    m_states[WaitOnSubSystemRegister] = new CSystemMGR_WaitOnSubSystemRegister(*this, WaitOnSubSystemRegister, root, root);
    auto* booting = new CSystemMGR_BootingSubSystems(*this, BootingSubSystems, root);
    m_states[BootingSubSystems] = booting;
    m_states[CreatingSubSystems] = new CSystemMGR_CreatingSubSystems(*this, CreatingSubSystems, booting, root);
    m_states[ResolvingRelations] = new CSystemMGR_ResolvingRelations(*this, ResolvingRelations, booting, root);
    m_states[ReadingConfiguration] = new CSystemMGR_ReadingConfiguration(*this, ReadingConfiguration, booting, root);
    m_states[Initializing] = new CSystemMGR_Initializing(*this, Initializing, booting, root);
    m_states[Calibrating] = new CSystemMGR_Calibrating(*this, Calibrating, booting, root);
    m_states[Postcalibrating] = new CSystemMGR_Postcalibrating(*this, Postcalibrating, booting, root);
    m_states[Started] = new CSystemMGR_Started(*this, Started, booting, root);
    m_states[SettingRunMode] = new CSystemMGR_SettingRunMode(*this, SettingRunMode, booting, root);
    m_states[RunModeSet] = new CSystemMGR_RunModeSet(*this, RunModeSet, booting, root);
    m_states[PrepareModeChange] = new CSystemMGR_PrepareModeChange(*this, PrepareModeChange, booting, root);
    auto* terminate = new CSystemMGR_Terminate(*this, Terminate, root);
    m_states[Terminate] = terminate;
    m_states[PrepareTermination] = new CSystemMGR_PrepareTermination(*this, PrepareTermination, terminate, root);
    m_states[Terminating] = new CSystemMGR_Terminating(*this, Terminating, terminate, root);
    m_states[Pause] = new CSystemMGR_Pause(*this, Pause, terminate, root);
    m_states[FatalErrorOccured] = new CSystemMGR_FatalErrorOccured(*this, FatalErrorOccured, root, root);
    setRootState(root);
}

CSystemMGR::~CSystemMGR()
{
    cancelTimeout(m_pauseTimeout);
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

bool CSystemMGR::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout == nullptr || timeout != m_pauseTimeout) return false;
    m_pauseTimeout = nullptr;
    return true;
}

// Public operations (any thread).

void CSystemMGR::registerSubSystem(SYMI::ISubSystemMGR* manager)
{
    QEL_ASSERT(manager != nullptr);
    OXF::OMResourceGuard guard(m_lock);
    m_registeredNames.insert(manager->getName());
    sendOrFail(new evSYMRegisterSubSystem(manager));
}

bool CSystemMGR::isSubSystemRegistered(const std::string& name)
{
    OXF::OMResourceGuard guard(m_lock);
    return m_registeredNames.count(name) != 0;
}

void CSystemMGR::resolveRelation(SYMI::ISubSystemMGR* manager)
{
    if (m_relationsResolved.load()) return;
    sendOrFail(new evSYMResolveRelation(manager));
}

void CSystemMGR::registerModeMaster(SYMI::IChangeRunModeCB* master)
{
    sendOrFail(new evSYMRegisterModeMaster(master));
}

void CSystemMGR::receiveEvChangeRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode,
                                        SYMI::IChangeRunModeCB* master)
{
    sendOrFail(new evSYMChangeRunMode(runMode, subMode, master));
}

void CSystemMGR::changeRunMode(SYMI::ERunModes runMode, SYMI::IChangeRunModeCB* master)
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Error, Default,
              "Deprecated: Use receiveEvChangeRunMode(ERunModes, ESYMISubModes, IChangeRunModeCB*)");
    sendOrFail(new evSYMChangeRunMode(runMode, SYMI::Default, master));
}

void CSystemMGR::terminate()
{
    // The framework terminates the object this way once it has asked to end.
    if (shouldTerminate()) {
        OMReactive::terminate();
        return;
    }
    sendOrFail(new evSYMTerminate);
}

void CSystemMGR::stepDone()
{
    reportDone(nullptr);
}

void CSystemMGR::fatalError()
{
    reportFatalError(nullptr);
}

void CSystemMGR::reportDone(const CSubSystemRunner* runner)
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    m_lastStepDone.store(now);
    sendOrFail(new evSYMDone(runner));
}

void CSystemMGR::reportFatalError(const CSubSystemRunner* runner)
{
    sendOrFail(new evSYMFatalError(runner));
}

// Internal operations (main thread).

void CSystemMGR::addRunner(SYMI::ISubSystemMGR* manager)
{
    auto callback = std::make_unique<RunnerCallback>(*this);
    auto* runner = new CSubSystemRunner(manager, callback.get(), m_liveRunners);
    callback->setRunner(runner);
    m_runnerCallbacks.push_back(std::move(callback));
    m_list.add(runner);
}

void CSystemMGR::sendNextStep()
{
    const OSSI::TimeStamp lastDone = m_lastStepDone.load();
    if (lastDone != 0) {
        OSSI::TimeStamp now = 0;
        OSSI::IOSServiceMGR::getTimeStamp(now);
        const std::int32_t ms = OSSI::IOSServiceMGR::getElapsedMicroseconds(lastDone, now) / 1000;
        if (ms > 4) info("Sending next step after ", ms, " ms");
    }
    if (CSubSystemRunner* runner = m_list.current()) runner->sendNextStep();
}

void CSystemMGR::enterRunMode()
{
    info("******** Entering ", runModeText(), " *********");
    recordPhaseStart();
    m_list.first();
    if (CSubSystemRunner* runner = m_list.current()) runner->sendEnterRunMode(m_runMode, m_subMode);
}

void CSystemMGR::checkModeMaster()
{
    if (m_modeMaster != nullptr) {
        m_modeMaster->onInitializationDone();
    } else {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "!!!!! No Modemaster set !!!!!");
    }
}

void CSystemMGR::onFatalError()
{
    m_list.broadcastFatalError();
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::FatalError, Default, "******* Fatal Error ******** in ", runModeText());
    if (TCSI::ITraceController* controller = TCSI::getTraceController()) controller->drain();
}

void CSystemMGR::logElapsed(const char* phase)
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    info(phase, " elapsed ", OSSI::IOSServiceMGR::getElapsedMicroseconds(m_phaseStart, now) / 1000, " ms");
}

void CSystemMGR::logStartingApplication()
{
    TCSI::CTraceChannel& channel = SYM::traceChannel();
    QEL_TRACE(channel, TCSI::Level::Warning, Master, std::string(78, '+'));
    QEL_TRACE(channel, TCSI::Level::Warning, Master, "+++++++ Starting Application +++++++");
    QEL_TRACE(channel, TCSI::Level::Warning, Master, "+++++++ ", m_version->getLongText(), " +++++++");
    if (IAbortInfo::isLastAbortRecorded()) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%x", static_cast<unsigned>(IAbortInfo::getLastAbortAddress()));
        QEL_TRACE(channel, TCSI::Level::Error, Master, "Last shutdown was caused by abort handler at address: ", address);
        IAbortInfo::clearLastAbortRecord();
    }
}

void CSystemMGR::registerModeMasterNow(SYMI::IChangeRunModeCB* master)
{
    const CSubSystemRunner* runner = m_list.current();
    const std::string name = runner ? runner->getName() : std::string();
    if (m_modeMaster == nullptr) {
        info("Modemaster in this session is: ", name);
        m_modeMaster = master;
    } else {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "Multiple modemasters! The modemaster '", name,
                  "' will be ignored");
    }
}

bool CSystemMGR::isActive(State state) const
{
    return m_states[state]->isIn();
}

bool CSystemMGR::isWaitingForDone() const
{
    for (State state : {CreatingSubSystems, ResolvingRelations, ReadingConfiguration, Initializing, Calibrating,
                        Postcalibrating, SettingRunMode, PrepareModeChange, PrepareTermination, Terminating}) {
        if (isActive(state)) return true;
    }
    return false;
}

void CSystemMGR::noteAbandonedStep(const CSubSystemRunner* failedRunner)
{
    m_staleFrom = nullptr;
    if (!isWaitingForDone()) return;
    const CSubSystemRunner* awaited = m_list.current();
    // The awaited step failed itself: it reports nothing more.
    if (failedRunner != nullptr && failedRunner == awaited) return;
    m_staleFrom = awaited;
}

// The statechart.

bool CSystemMGR::isEvent(std::int16_t id) const
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    return event != nullptr && event->isTypeOf(id);
}

// A done report counts only when it comes from the runner whose step is awaited; the one late
// report of an abandoned step is dropped.
int CSystemMGR::rootTakeEvent()
{
    if (isEvent(evSYMDone::eventId)) {
        const CSubSystemRunner* runner = static_cast<const evSYMDone*>(getCurrentEvent())->runner;
        if (runner != nullptr && runner == m_staleFrom) {
            m_staleFrom = nullptr;
            return OXF::IOxfReactive::eventConsumed;
        }
        if (runner != nullptr && runner != m_list.current()) return OXF::IOxfReactive::eventConsumed;
    }
    return OMReactive::rootTakeEvent();
}

template <class Action>
int CSystemMGR::transition(State from, Action action, State to)
{
    m_states[from]->exitState();
    action();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

void CSystemMGR::entryAction(int state)
{
    switch (state) {
    case BootingSubSystems:
        info("***** Create SubSystem *****");
        m_list.first();
        sendNextStep();
        break;
    case CreatingSubSystems:
    case ReadingConfiguration:
    case Initializing:
    case Calibrating:
    case Postcalibrating: recordPhaseStart(); break;
    case ResolvingRelations:
        recordPhaseStart();
        logStartingApplication();
        break;
    case RunModeSet:
        if (m_modeMaster != nullptr) m_modeMaster->onRunModeSet(m_runMode, m_subMode);
        m_booster.restore();
        break;
    case Started: m_started = true; break;
    case FatalErrorOccured:
        g_fatalError = true;
        if (!m_started && g_endAfterStartFailure.load()) {
            QEL_TRACE(SYM::traceChannel(), TCSI::Level::FatalError, Default, "start-up failed: the system ends");
            terminate();
        } else if (!m_started) {
            if (void (*hook)() = g_startFailedHook.load()) hook();
        }
        break;
    case Terminate:
        info("**** Prepare Terminate *****");
        m_list.last();
        if (CSubSystemRunner* runner = m_list.current()) runner->sendTerminate();
        break;
    case Pause: m_pauseTimeout = scheduleTimeout(pauseMs, nullptr); break;
    default: break;
    }
}

void CSystemMGR::exitAction(int state)
{
    switch (state) {
    case CreatingSubSystems: logElapsed("CreatingSubSystems"); break;
    case ResolvingRelations: logElapsed("ResolvingRelations"); break;
    case ReadingConfiguration: logElapsed("ReadingConfigurations"); break;
    case Initializing: logElapsed("Initializing"); break;
    case Calibrating: logElapsed("Calibrating"); break;
    case Postcalibrating: logElapsed("PostCalibrating"); break;
    case SettingRunMode: logElapsed("EnteringRunMode"); break;
    case PrepareModeChange: logElapsed("PreparingModeChange"); break;
    case RunModeSet:
        m_booster.raise();
        recordPhaseStart();
        break;
    case Pause: cancelTimeout(m_pauseTimeout); break;
    default: break;
    }
}

int CSystemMGR::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[WaitOnFirstSubSystemRegister]->enterDefault();
    case BootingSubSystems: return m_states[CreatingSubSystems]->enterDefault();
    case Terminate:
        if (!m_list.isEmpty()) return m_states[PrepareTermination]->enterDefault();
        // Nobody to take through the shut-down.
        info("******** Terminate *********");
        info("*********** Bye ************");
        return m_states[Pause]->enterDefault();
    default: return 0;
    }
}

int CSystemMGR::takeEventIn(int state)
{
    const auto none = [] {};
    switch (state) {
    case WaitOnFirstSubSystemRegister:
    case WaitOnSubSystemRegister: return takeInRegistering(static_cast<State>(state));
    case BootingSubSystems:
        if (isEvent(evSYMTerminate::eventId)) {
            noteAbandonedStep(nullptr);
            return transition(BootingSubSystems, none, Terminate);
        }
        if (isEvent(evSYMFatalError::eventId)) {
            const CSubSystemRunner* runner = static_cast<const evSYMFatalError*>(getCurrentEvent())->runner;
            noteAbandonedStep(runner);
            return transition(BootingSubSystems, [this] { onFatalError(); }, FatalErrorOccured);
        }
        return 0;
    case CreatingSubSystems:
    case ResolvingRelations:
    case ReadingConfiguration:
    case Initializing:
    case Calibrating:
    case Postcalibrating:
    case Started:
    case SettingRunMode:
    case RunModeSet:
    case PrepareModeChange: return takeInBooting(state);
    case PrepareTermination:
    case Terminating:
    case Pause: return takeInTerminate(state);
    case FatalErrorOccured:
        if (isEvent(evSYMTerminate::eventId)) return transition(FatalErrorOccured, none, Terminate);
        return 0;
    default: return 0;
    }
}

int CSystemMGR::takeInRegistering(State state)
{
    const auto none = [] {};
    if (isEvent(evSYMRegisterSubSystem::eventId)) {
        SYMI::ISubSystemMGR* manager = static_cast<const evSYMRegisterSubSystem*>(getCurrentEvent())->owner;
        return transition(
            state,
            [this, manager, state] {
                if (state == WaitOnFirstSubSystemRegister) {
                    THM::CThreadMgr::instance().registerThread(getThread(), "SYM");
                    m_booster.setThread(getThread());
                    m_booster.raise();
                }
                addRunner(manager);
            },
            WaitOnSubSystemRegister);
    }
    if (isEvent(evSYMTerminate::eventId)) {
        // Registrations may still be on their way: the shut-down starts once all are in.
        m_terminatePending = true;
        return OXF::IOxfReactive::eventConsumed;
    }
    if (isEvent(evSYMSubSystemsRegistered::eventId)) {
        if (m_terminatePending) return transition(state, none, Terminate);
        if (m_list.isEmpty()) {
            return transition(
                state,
                [] {
                    QEL_TRACE(SYM::traceChannel(), TCSI::Level::FatalError, Default,
                              "the current build has no Subsystem...");
                },
                FatalErrorOccured);
        }
        return transition(state, none, BootingSubSystems);
    }
    return 0;
}

int CSystemMGR::takeInBooting(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool done = isEvent(evSYMDone::eventId);
    switch (state) {
    case CreatingSubSystems:
        if (!done) return 0;
        if (m_list.next()) {
            sendNextStep();
            return OXF::IOxfReactive::eventConsumed;
        }
        return transition(
            CreatingSubSystems,
            [this] {
                info("**** Resolve Relations *****");
                m_list.findFirstUnresolved();
                sendNextStep();
                m_list.markCurrentResolved();
            },
            ResolvingRelations);
    case ResolvingRelations:
        if (isEvent(evSYMResolveRelation::eventId)) {
            const SYMI::ISubSystemMGR* used = static_cast<const evSYMResolveRelation*>(event)->owner;
            if (m_list.resolveRelation(used)) return OXF::IOxfReactive::eventConsumed;
            // Two subsystems that look each other up cannot both come first.
            const CSubSystemRunner* runner = m_list.current();
            QEL_TRACE(SYM::traceChannel(), TCSI::Level::Error, Default, "Cyclic relation between '",
                      runner ? runner->getName() : std::string(), "' and '", used->getName(), "'");
            noteAbandonedStep(nullptr);
            return transition(BootingSubSystems, [this] { onFatalError(); }, FatalErrorOccured);
        }
        if (!done) return 0;
        if (m_list.findFirstUnresolved()) {
            sendNextStep();
            m_list.markCurrentResolved();
            return OXF::IOxfReactive::eventConsumed;
        }
        return transition(
            ResolvingRelations,
            [this] {
                m_relationsResolved.store(true);
                info("**** Read Configuration ****");
                m_list.first();
                sendNextStep();
            },
            ReadingConfiguration);
    case ReadingConfiguration:
        if (!done) return 0;
        if (m_list.next()) {
            sendNextStep();
            return OXF::IOxfReactive::eventConsumed;
        }
        return transition(
            ReadingConfiguration,
            [this] {
                info("******** Initialize ********");
                m_list.first();
                sendNextStep();
            },
            Initializing);
    case Initializing:
    case Calibrating:
    case Postcalibrating:
        if (isEvent(evSYMRegisterModeMaster::eventId)) {
            registerModeMasterNow(static_cast<const evSYMRegisterModeMaster*>(event)->master);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (!done) return 0;
        if (m_list.next()) {
            sendNextStep();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (state == Initializing) {
            return transition(
                Initializing,
                [this] {
                    m_list.broadcastSystemInitialized();
                    info("******** Calibrate *********");
                    m_list.first();
                    sendNextStep();
                },
                Calibrating);
        }
        if (state == Calibrating) {
            return transition(
                Calibrating,
                [this] {
                    m_list.broadcastSystemCalibrated();
                    info("**** PostCalibrate ***");
                    m_list.first();
                    sendNextStep();
                },
                Postcalibrating);
        }
        return transition(
            Postcalibrating,
            [this] {
                m_list.broadcastSystemCalibrated();
                info("**** Initialization done ***");
                checkModeMaster();
                if (void (*hook)() = g_startedHook.load()) hook();
            },
            Started);
    case Started:
    case RunModeSet:
        if (isEvent(evSYMChangeRunMode::eventId)) {
            const auto* change = static_cast<const evSYMChangeRunMode*>(event);
            if (m_modeMaster == nullptr || change->master != m_modeMaster) {
                QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "a unregistered modemaster will be ignored...");
                return OXF::IOxfReactive::eventConsumed;
            }
            m_runMode = change->runMode;
            m_subMode = change->subMode;
            if (state == Started) return transition(Started, [this] { enterRunMode(); }, SettingRunMode);
            return transition(
                RunModeSet,
                [this] {
                    info("*** Preparing Mode Change **");
                    m_list.last();
                    if (CSubSystemRunner* runner = m_list.current()) runner->sendPrepareModeChange(m_runMode, m_subMode);
                },
                PrepareModeChange);
        }
        return 0;
    case SettingRunMode:
    case PrepareModeChange:
        if (isEvent(evSYMChangeRunMode::eventId)) {
            const auto* change = static_cast<const evSYMChangeRunMode*>(event);
            if (m_modeMaster != nullptr && change->master == m_modeMaster) {
                m_modeMaster->onChangeRefused();
            } else {
                // Refused like any other request that does not come from the mode master.
                QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "a unregistered modemaster will be ignored...");
            }
            return OXF::IOxfReactive::eventConsumed;
        }
        if (!done) return 0;
        if (state == SettingRunMode) {
            if (m_list.next()) {
                m_list.current()->sendEnterRunMode(m_runMode, m_subMode);
                return OXF::IOxfReactive::eventConsumed;
            }
            return transition(
                SettingRunMode,
                [this] {
                    info("********** Start ***********");
                    for (m_list.first(); m_list.current() != nullptr; m_list.next()) sendNextStep();
                },
                RunModeSet);
        }
        if (m_list.previous()) {
            m_list.current()->sendPrepareModeChange(m_runMode, m_subMode);
            return OXF::IOxfReactive::eventConsumed;
        }
        return transition(PrepareModeChange, [this] { enterRunMode(); }, SettingRunMode);
    default: return 0;
    }
}

int CSystemMGR::takeInTerminate(int state)
{
    switch (state) {
    case PrepareTermination: {
        bool done = isEvent(evSYMDone::eventId);
        if (isEvent(evSYMFatalError::eventId)) {
            // A failed preparation must not stop the shut-down.
            const CSubSystemRunner* runner = static_cast<const evSYMFatalError*>(getCurrentEvent())->runner;
            if (runner == nullptr || runner != m_list.current()) return 0;
            QEL_TRACE(SYM::traceChannel(), TCSI::Level::Error, Default, runner->getName(),
                      "->doPrepareTerminate() failed");
            done = true;
        }
        if (!done) return 0;
        if (m_list.previous()) {
            return transition(
                PrepareTermination, [this] { m_list.current()->sendTerminate(); }, PrepareTermination);
        }
        return transition(
            PrepareTermination,
            [this] {
                info("******** Terminate *********");
                m_list.last();
                m_list.current()->sendTerminate();
            },
            Terminating);
    }
    case Terminating:
        if (!isEvent(evSYMDone::eventId)) return 0;
        if (m_list.previous()) {
            return transition(Terminating, [this] { m_list.current()->sendTerminate(); }, Terminating);
        }
        return transition(Terminating, [] { info("*********** Bye ************"); }, Pause);
    case Pause: {
        const OXF::IOxfEvent* event = getCurrentEvent();
        if (event->isTypeOf(OXF::OMTimeoutEventId) && m_pauseTimeout != nullptr && event == m_pauseTimeout) {
            m_states[Pause]->exitState();
            endOfSystem();
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    }
    default: return 0;
    }
}

}  // namespace SYM
