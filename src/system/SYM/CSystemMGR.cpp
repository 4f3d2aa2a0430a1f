/*
 * Boots, runs and shuts down the subsystems by walking a list of runners one step at a time. Each
 * done report moves the walk to the next runner, and after the last one the next phase starts.
 * Shut-down walks the list backwards twice, first to prepare and then to terminate. Public
 * operations mostly just queue events, so the list and the run mode are touched only on the main
 * thread. The order of use is create, the registrations, then runUntilTerminated, which closes the
 * registration and blocks until the system has ended.
 */
#include "system/SYM/CSystemMGR.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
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
// Atomic because instance() and findInstance() read it without the lock.
constinit std::atomic<CSystemMGR*> g_instance{nullptr};
// Made by create and deleted by runUntilTerminated; it outlives the instance, which signals it.
OXF::OMOSEventFlag* g_endOfSystem = nullptr;
// The runners of the instance, which outlive it.
std::shared_ptr<CLiveRunners> g_liveRunners;
// A termination request made while no system manager existed.
bool g_terminationRequested = false;
// Null means no hook; atomic, since setting and calling may happen on different threads.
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

// The phases whose time the exit of their state logs.
constexpr char kCreatingPhase[] = "CreatingSubSystems";
constexpr char kResolvingPhase[] = "ResolvingRelations";
constexpr char kReadingPhase[] = "ReadingConfigurations";
constexpr char kInitializingPhase[] = "Initializing";
constexpr char kCalibratingPhase[] = "Calibrating";
constexpr char kPostcalibratingPhase[] = "PostCalibrating";
constexpr char kRunModePhase[] = "EnteringRunMode";
constexpr char kModeChangePhase[] = "PreparingModeChange";

}  // namespace

// The statechart as its rows; rootTakeEvent drops the done reports of others' steps.
struct CSystemMGR::CChart : OXF::OMChartOf<CSystemMGR, CChart> {
    // BootingSubSystems also contains Started and the run-mode states, so its terminate and
    // fatal-error rows hold for the whole working life of the system and not only for the
    // start-up.
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {WaitOnFirstSubSystemRegister, ROOT},
        {WaitOnSubSystemRegister,      ROOT},
        {BootingSubSystems,            ROOT},
        {CreatingSubSystems,           BootingSubSystems},
        {ResolvingRelations,           BootingSubSystems},
        {ReadingConfiguration,         BootingSubSystems},
        {Initializing,                 BootingSubSystems},
        {Calibrating,                  BootingSubSystems},
        {Postcalibrating,              BootingSubSystems},
        {Started,                      BootingSubSystems},
        {SettingRunMode,               BootingSubSystems},
        {RunModeSet,                   BootingSubSystems},
        {PrepareModeChange,            BootingSubSystems},
        {Terminate,                    ROOT},
        {PrepareTermination,           Terminate},
        {Terminating,                  Terminate},
        {Pause,                        Terminate},
        {FatalErrorOccured,            ROOT},
    };
    // The exit of a phase writes its time, measured from the last recordPhaseStart. SettingRunMode
    // and PrepareModeChange have no entry action for it: enterRunMode records the start itself,
    // and a mode change is timed from the exit of RunModeSet.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state               entry                                                exit
        {BootingSubSystems,    &S::startCreating,                                   {}},
        {CreatingSubSystems,   &S::recordPhaseStart,                                &S::logPhase<kCreatingPhase>},
        {ResolvingRelations,   {&S::recordPhaseStart, &S::logStartingApplication}, &S::logPhase<kResolvingPhase>},
        {ReadingConfiguration, &S::recordPhaseStart,                                &S::logPhase<kReadingPhase>},
        {Initializing,         &S::recordPhaseStart,                                &S::logPhase<kInitializingPhase>},
        {Calibrating,          &S::recordPhaseStart,                                &S::logPhase<kCalibratingPhase>},
        {Postcalibrating,      &S::recordPhaseStart,                                &S::logPhase<kPostcalibratingPhase>},
        {Started,              &S::noteStarted,                                     {}},
        {SettingRunMode,       {},                                                  &S::logPhase<kRunModePhase>},
        {RunModeSet,           &S::announceRunMode,                                 {&S::raiseBooster, &S::recordPhaseStart}},
        {PrepareModeChange,    {},                                                  &S::logPhase<kModeChangePhase>},
        {Terminate,            &S::startTermination,                                {}},
        {Pause,                &S::startPause,                                      &S::cancelPause},
        {FatalErrorOccured,    &S::enterFatalError,                                 {}},
    };
    static constexpr std::int16_t done = evSYMDone::eventId;
    static constexpr std::int16_t changeRunMode = evSYMChangeRunMode::eventId;
    static constexpr std::int16_t registered = evSYMSubSystemsRegistered::eventId;
    static constexpr OXF::OMSources registering{WaitOnFirstSubSystemRegister, WaitOnSubSystemRegister};
    // These phases share two rows: a mode master may register in them, and a done report leads to
    // the next runner.
    static constexpr OXF::OMSources calibrating{Initializing, Calibrating, Postcalibrating};
    // Rows with the same source and trigger are read from top to bottom, the bare one last as the
    // else case. With three runners, the first two done reports of a phase find another runner and
    // send it the step, and the third falls through to the row that starts the next phase. Some
    // guards also do work, such as moving the position or noting an open step, so changing the
    // order of rows changes behaviour.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                    trigger                           guard                          actions                                         target
        {WaitOnFirstSubSystemRegister, evSYMRegisterSubSystem::eventId, {},                           {&S::registerSystemThread, &S::addRegisteredRunner}, WaitOnSubSystemRegister},
        {WaitOnSubSystemRegister,    evSYMRegisterSubSystem::eventId,  {},                            &S::addRegisteredRunner,                        WaitOnSubSystemRegister},
        // Registrations may still be on their way: the shut-down starts once all are in.
        {registering,                evSYMTerminate::eventId,          {},                            &S::noteTerminatePending,                       OXF::OMStay},
        {registering,                registered,                       &S::isTerminatePending,        {},                                             Terminate},
        {registering,                registered,                       &S::hasNoSubSystem,            &S::traceNoSubSystem,                           FatalErrorOccured},
        {registering,                registered,                       {},                            {},                                             BootingSubSystems},
        {BootingSubSystems,          evSYMTerminate::eventId,          &S::abandonsStep,              {},                                             Terminate},
        {BootingSubSystems,          evSYMFatalError::eventId,         &S::abandonsFailedStep,        &S::onFatalError,                               FatalErrorOccured},
        {CreatingSubSystems,         done,                             &S::nextRunner,                &S::sendNextStep,                               OXF::OMStay},
        {CreatingSubSystems,         done,                             {},                            &S::startResolving,                             ResolvingRelations},
        {ResolvingRelations,         evSYMResolveRelation::eventId,    &S::resolvesRelation,          {},                                             OXF::OMStay},
        // Two subsystems that look each other up cannot both come first.
        {ResolvingRelations,         evSYMResolveRelation::eventId,    &S::reportsCycle,              &S::onFatalError,                               FatalErrorOccured},
        {ResolvingRelations,         done,                             &S::findsUnresolved,           &S::sendResolveStep,                            OXF::OMStay},
        {ResolvingRelations,         done,                             {},                            &S::startReadingConfiguration,                  ReadingConfiguration},
        {ReadingConfiguration,       done,                             &S::nextRunner,                &S::sendNextStep,                               OXF::OMStay},
        {ReadingConfiguration,       done,                             {},                            &S::startInitializing,                          Initializing},
        {calibrating,                evSYMRegisterModeMaster::eventId, {},                            &S::takeModeMaster,                             OXF::OMStay},
        {calibrating,                done,                             &S::nextRunner,                &S::sendNextStep,                               OXF::OMStay},
        {Initializing,               done,                             {},                            &S::startCalibrating,                           Calibrating},
        {Calibrating,                done,                             {},                            &S::startPostcalibrating,                       Postcalibrating},
        {Postcalibrating,            done,                             {},                            &S::completeStart,                              Started},
        {OXF::OMSources{Started, RunModeSet}, changeRunMode,           &S::isFromStranger,            &S::ignoreStranger,                             OXF::OMStay},
        {Started,                    changeRunMode,                    {},                            {&S::takeRunMode, &S::enterRunMode},            SettingRunMode},
        {RunModeSet,                 changeRunMode,                    {},                            {&S::takeRunMode, &S::startModeChange},         PrepareModeChange},
        {OXF::OMSources{SettingRunMode, PrepareModeChange}, changeRunMode, {},                        &S::refuseChange,                               OXF::OMStay},
        {SettingRunMode,             done,                             &S::nextRunner,                &S::sendEnterRunMode,                           OXF::OMStay},
        {SettingRunMode,             done,                             {},                            &S::startAll,                                   RunModeSet},
        {PrepareModeChange,          done,                             &S::previousRunner,            &S::sendPrepareModeChange,                      OXF::OMStay},
        {PrepareModeChange,          done,                             {},                            &S::enterRunMode,                               SettingRunMode},
        {Terminate,                  OXF::OMDefault,                   &S::hasRunners,                {},                                             PrepareTermination},
        // Nobody to take through the shut-down.
        {Terminate,                  OXF::OMDefault,                   {},                            {&S::traceTerminating, &S::traceBye},           Pause},
        // A failed preparation must not stop the shut-down.
        {PrepareTermination,         evSYMFatalError::eventId,         &S::failedAndGoesBack,         {&S::traceFailedPreparation, &S::sendTerminate}, PrepareTermination},
        {PrepareTermination,         evSYMFatalError::eventId,         &S::isCurrentRunnersFailure,   {&S::traceFailedPreparation, &S::startTerminating}, Terminating},
        {PrepareTermination,         done,                             &S::previousRunner,            &S::sendTerminate,                              PrepareTermination},
        {PrepareTermination,         done,                             {},                            &S::startTerminating,                           Terminating},
        {Terminating,                done,                             &S::previousRunner,            &S::sendTerminate,                              Terminating},
        {Terminating,                done,                             {},                            &S::traceBye,                                   Pause},
        {Pause,                      &S::m_pauseTimeout,               {},                            &S::endOfSystem,                                OXF::OMNoTarget},
        {FatalErrorOccured,          evSYMTerminate::eventId,          {},                            {},                                             Terminate},
    };
};

// The callback a runner reports through: the report names the runner.
class CSystemMGR::RunnerCallback final : public SYMI::IManagerCB {
public:
    explicit RunnerCallback(CSystemMGR& owner) : m_owner(owner) {}
    void stepDone() override { m_owner.reportDone(m_runner); }
    void fatalError() override { m_owner.reportFatalError(m_runner); }
    // Set afterwards because each side needs the other: the runner's constructor takes the
    // callback, and the runner's address is known only once it exists.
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
        // One system at a time: a previous one must have gone through runUntilTerminated, which
        // clears both.
        QEL_ASSERT(g_instance.load() == nullptr && g_endOfSystem == nullptr);
        g_endOfSystem = OXF::getOSFactory()->createEventFlag();
        g_fatalError = false;
        g_instance.store(new CSystemMGR);
        // Shared, because runUntilTerminated still waits for the runners after the system manager
        // itself is gone.
        g_liveRunners = g_instance.load()->m_liveRunners;
    }
    // Outside the lock, which is not recursive: behaviour that called one of the locking static
    // functions would otherwise block itself.
    g_instance.load()->startBehavior();
    std::lock_guard lock(g_instanceLock);
    // Catches up on a request made before the instance existed. It becomes a normal terminate
    // event, which is only noted while subsystems are still registering.
    if (g_terminationRequested) {
        g_terminationRequested = false;
        g_instance.load()->terminate();
    }
}

CSystemMGR& CSystemMGR::instance()
{
    CSystemMGR* manager = g_instance.load();
    // Callers must be sure that a system exists; findInstance is the variant that may return null.
    QEL_ASSERT(manager != nullptr);
    return *manager;
}

CSystemMGR* CSystemMGR::findInstance()
{
    // Returned without the lock, so the pointer is good only as long as the system cannot end
    // meanwhile.
    return g_instance.load();
}

void CSystemMGR::runUntilTerminated()
{
    OXF::OMOSEventFlag* flag = nullptr;
    std::shared_ptr<CLiveRunners> runners;
    {
        std::lock_guard lock(g_instanceLock);
        if (CSystemMGR* manager = g_instance.load()) {
            // Marks the end of the registrations. It is queued behind the register events already
            // sent, so when it is handled their runners are in the list.
            auto* event = new evSYMSubSystemsRegistered;
            if (!manager->send(event)) delete event;
        }
        // Both are copied under the lock and waited on without it, since endOfSystem needs the
        // same lock to signal the flag.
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
    // endOfSystem signals with this lock held, so once it is taken here the signal call has
    // returned and the flag can be deleted.
    std::lock_guard lock(g_instanceLock);
    g_instance.store(nullptr);
    g_liveRunners.reset();
    // A request that came after the instance was gone would otherwise terminate the next system
    // right after its creation.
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
    // endOfSystem clears the pointer under this lock before the object may be deleted, so the
    // instance stays alive during the call.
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
    // Names no runner, so during PrepareTermination, where only the awaited runner's failure
    // counts, it has no effect.
    if (CSystemMGR* systemManager = g_instance.load()) systemManager->fatalError();
}

// The pause is over: the entry goes on, and nobody reaches the system manager any more, which
// the framework deletes once this step has returned.
void CSystemMGR::endOfSystem()
{
    {
        std::lock_guard lock(g_instanceLock);
        // Cleared before the object asks for its own end, so that the static functions find no
        // instance from here on.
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
    : OMTableReactive(nullptr),
      m_version(std::make_unique<VER::CVersionInfo>(VER::makeSystemVersion())),
      m_liveRunners(std::make_shared<CLiveRunners>())
{
    // Only builds the chart; create starts the behaviour after the instance pointer is set.
    makeChart(CChart::table());
}

CSystemMGR::~CSystemMGR()
{
    cancelTimeout(m_pauseTimeout);
}

bool CSystemMGR::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // The pointer is cleared so that neither the exit of Pause nor the destructor cancels a timer
    // that is already destroyed.
    if (timeout == nullptr || timeout != m_pauseTimeout) return false;
    m_pauseTimeout = nullptr;
    return true;
}

// Public operations (any thread).

void CSystemMGR::registerSubSystem(SYMI::ISubSystemMGR* manager)
{
    QEL_ASSERT(manager != nullptr);
    OXF::OMResourceGuard guard(m_lock);
    // Recorded on the caller's thread, so isSubSystemRegistered answers true at once, although the
    // runner is made only when the event is handled.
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
    // The order is fixed once the resolving phase is over, so later look-ups cost only this test.
    // During the phase, a look-up made inside a resolve step is queued ahead of that step's done
    // report, and the list is rearranged before the next runner is chosen.
    if (m_relationsResolved.load()) return;
    sendOrFail(new evSYMResolveRelation(manager));
}

void CSystemMGR::registerModeMaster(SYMI::IChangeRunModeCB* master)
{
    // Taken only while initialising, calibrating or post-calibrating; in other states no row
    // accepts the event.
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
    // For other callers this is a request: the event starts the backward walk, and the object ends
    // much later, after the pause.
    sendOrFail(new evSYMTerminate);
}

void CSystemMGR::stepDone()
{
    // A report without a runner skips the sender check in rootTakeEvent and counts for the step
    // that is awaited.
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
    // Stored on the reporting thread before the event is queued, so sendNextStep can tell how long
    // the main thread took to react.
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
    // The runner holds only a plain pointer to its callback, so the callback is kept here.
    m_runnerCallbacks.push_back(std::move(callback));
    // Registration order is the starting order; only relations change it later.
    m_list.add(runner);
}

void CSystemMGR::sendNextStep()
{
    const OSSI::TimeStamp lastDone = m_lastStepDone.load();
    // Zero means that no step has been reported yet, as for the very first one. After that a
    // reaction of 5 ms or more is traced; 4.9 ms counts as 4 and is not.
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
    // Recorded here because this runs both for the first run mode and after a prepared mode
    // change, and SettingRunMode has no entry action.
    recordPhaseStart();
    m_list.first();
    if (CSubSystemRunner* runner = m_list.current()) runner->sendEnterRunMode(m_runMode, m_subMode);
}

void CSystemMGR::checkModeMaster()
{
    if (m_modeMaster != nullptr) {
        m_modeMaster->onInitializationDone();
    } else {
        // Without a mode master every run-mode request counts as a stranger's, so the system stays
        // in Started until it is terminated or fails.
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
    // Runs on entry to the resolving phase, so after all subsystems have been created.
    if (IAbortInfo::isLastAbortRecorded()) {
        // Large enough for a 32-bit address: two characters of prefix, up to eight digits and the
        // terminator make 11.
        char address[16];
        std::snprintf(address, sizeof address, "0x%x", static_cast<unsigned>(IAbortInfo::getLastAbortAddress()));
        QEL_TRACE(channel, TCSI::Level::Error, Master, "Last shutdown was caused by abort handler at address: ", address);
        // Cleared so that the next start does not report the same abort again.
        IAbortInfo::clearLastAbortRecord();
    }
}

void CSystemMGR::registerModeMasterNow(SYMI::IChangeRunModeCB* master)
{
    // The name is that of the runner whose step is under way, not one asked of the master. A
    // master that registers outside its own subsystem's step is therefore traced under another
    // name.
    const CSubSystemRunner* runner = m_list.current();
    const std::string name = runner ? runner->getName() : std::string();
    // The first registration wins; later ones leave it unchanged.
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
    return isIn(state);
}

bool CSystemMGR::isWaitingForDone() const
{
    // The states in which a step has been sent and its report is due. Started and RunModeSet are
    // missing because nothing is outstanding there. A new state that walks the list belongs in
    // here, or its abandoned step would not be noted.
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
    // Needed when the same runner is awaited again. If the last runner is calibrating when
    // terminate arrives, the shut-down begins with that very runner, which first reports the
    // abandoned step and then its preparation. The check against the current runner would accept
    // both, and the walk would run one step ahead.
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
            // Good for one report only: the next one from this runner belongs to a new step and
            // must count.
            m_staleFrom = nullptr;
            return OXF::IOxfReactive::eventConsumed;
        }
        // The chart's guards move the position on any done report they see, so one from another
        // runner must be stopped before it gets there.
        if (runner != nullptr && runner != m_list.current()) return OXF::IOxfReactive::eventConsumed;
    }
    return OMReactive::rootTakeEvent();
}

// The statechart's actions and guards.

template <const char* Phase>
void CSystemMGR::logPhase()
{
    // The phase name is a template argument, which cannot be a string literal; that is why the
    // names are arrays at namespace scope.
    logElapsed(Phase);
}

void CSystemMGR::startCreating()
{
    info("***** Create SubSystem *****");
    m_list.first();
    sendNextStep();
}

void CSystemMGR::announceRunMode()
{
    if (m_modeMaster != nullptr) m_modeMaster->onRunModeSet(m_runMode, m_subMode);
    // Ends the boost raised at the first registration or on leaving RunModeSet, so the main thread
    // runs boosted during start-up and during each mode change.
    m_booster.restore();
}

void CSystemMGR::enterFatalError()
{
    g_fatalError = true;
    // A failed start either ends the system or calls the hook, depending on the setting. After a
    // completed start neither happens, and the system stays in this state until a terminate event
    // arrives.
    if (!m_started && g_endAfterStartFailure.load()) {
        QEL_TRACE(SYM::traceChannel(), TCSI::Level::FatalError, Default, "start-up failed: the system ends");
        // The object has not asked to end yet, so this queues the terminate event that leads from
        // the fatal-error state into the shut-down.
        terminate();
    } else if (!m_started) {
        if (void (*hook)() = g_startFailedHook.load()) hook();
    }
}

void CSystemMGR::startTermination()
{
    info("**** Prepare Terminate *****");
    // Starts at the end of the list: a subsystem stands behind those it looked up, so it is shut
    // down before the ones it uses. With an empty list there is no current runner and nothing is
    // sent.
    m_list.last();
    if (CSubSystemRunner* runner = m_list.current()) runner->sendTerminate();
}

void CSystemMGR::startPause()
{
    m_pauseTimeout = scheduleTimeout(pauseMs, nullptr);
}

void CSystemMGR::cancelPause()
{
    cancelTimeout(m_pauseTimeout);
}

void CSystemMGR::registerSystemThread()
{
    THM::CThreadMgr::instance().registerThread(getThread(), "SYM");
    // The booster needs its thread before it is raised. This runs for the first registration only.
    m_booster.setThread(getThread());
    m_booster.raise();
}

void CSystemMGR::addRegisteredRunner()
{
    addRunner(static_cast<const evSYMRegisterSubSystem*>(getCurrentEvent())->owner);
}

void CSystemMGR::traceNoSubSystem()
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::FatalError, Default, "the current build has no Subsystem...");
}

// The walk is left with its step open: noted while the states still show it (so always true).
bool CSystemMGR::abandonsStep()
{
    noteAbandonedStep(nullptr);
    return true;
}

bool CSystemMGR::abandonsFailedStep()
{
    // Passes the failed runner on, since it matters whether the awaited step itself failed or
    // something else did while the step was open.
    noteAbandonedStep(static_cast<const evSYMFatalError*>(getCurrentEvent())->runner);
    return true;
}

void CSystemMGR::startResolving()
{
    info("**** Resolve Relations *****");
    // Finds the first runner, as no mark is set yet; the list is not empty, because a system
    // without subsystems has gone to the fatal-error state before.
    m_list.findFirstUnresolved();
    sendResolveStep();
}

bool CSystemMGR::resolvesRelation()
{
    // A guard that rearranges the list as it tests. False means a cycle, and the row below it then
    // reports that.
    return m_list.resolveRelation(static_cast<const evSYMResolveRelation*>(getCurrentEvent())->owner);
}

// The cycle is said and the step left open noted before the states are left (so always true).
bool CSystemMGR::reportsCycle()
{
    const SYMI::ISubSystemMGR* used = static_cast<const evSYMResolveRelation*>(getCurrentEvent())->owner;
    const CSubSystemRunner* runner = m_list.current();
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Error, Default, "Cyclic relation between '",
              runner ? runner->getName() : std::string(), "' and '", used->getName(), "'");
    noteAbandonedStep(nullptr);
    return true;
}

void CSystemMGR::sendResolveStep()
{
    sendNextStep();
    // Marked when the step is sent, not when it is done, so a look-up back to this runner shows as
    // a cycle. If B looks up D, D moves in front and is the next unresolved runner. If D then
    // looks up B, B stands behind it and is marked, so the start fails.
    m_list.markCurrentResolved();
}

void CSystemMGR::startReadingConfiguration()
{
    // From now on look-ups no longer change the order, which all later walks share.
    m_relationsResolved.store(true);
    info("**** Read Configuration ****");
    m_list.first();
    sendNextStep();
}

void CSystemMGR::startInitializing()
{
    info("******** Initialize ********");
    m_list.first();
    sendNextStep();
}

void CSystemMGR::takeModeMaster()
{
    registerModeMasterNow(static_cast<const evSYMRegisterModeMaster*>(getCurrentEvent())->master);
}

void CSystemMGR::startCalibrating()
{
    // Queued to every runner before the first calibrate step is sent, so each manager hears of it
    // before its own calibration.
    m_list.broadcastSystemInitialized();
    info("******** Calibrate *********");
    m_list.first();
    sendNextStep();
}

void CSystemMGR::startPostcalibrating()
{
    m_list.broadcastSystemCalibrated();
    info("**** PostCalibrate ***");
    m_list.first();
    sendNextStep();
}

void CSystemMGR::completeStart()
{
    m_list.broadcastSystemCalibrated();
    info("**** Initialization done ***");
    // A run-mode request made by the master during this call is only queued, so it is handled
    // after the chart has reached Started.
    checkModeMaster();
    if (void (*hook)() = g_startedHook.load()) hook();
}

bool CSystemMGR::isFromStranger() const
{
    const auto* change = static_cast<const evSYMChangeRunMode*>(getCurrentEvent());
    // The master is recognised by its pointer. A null one is refused too, because the comparison
    // is made only when a master is registered.
    return m_modeMaster == nullptr || change->master != m_modeMaster;
}

void CSystemMGR::ignoreStranger()
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Warning, Default, "a unregistered modemaster will be ignored...");
}

void CSystemMGR::takeRunMode()
{
    const auto* change = static_cast<const evSYMChangeRunMode*>(getCurrentEvent());
    // Kept beyond the event, because the walk sends these values to each runner in turn. During
    // PrepareModeChange they already name the new mode and not the one being left.
    m_runMode = change->runMode;
    m_subMode = change->subMode;
}

void CSystemMGR::startModeChange()
{
    info("*** Preparing Mode Change **");
    // Preparation goes backwards and entering goes forwards: with A, B and C, the order is prepare
    // C, B, A and then enter A, B, C.
    m_list.last();
    if (CSubSystemRunner* runner = m_list.current()) runner->sendPrepareModeChange(m_runMode, m_subMode);
}

void CSystemMGR::refuseChange()
{
    // Refused like any other request that does not come from the mode master.
    if (isFromStranger()) {
        ignoreStranger();
        return;
    }
    // The request is not kept for later, so the master has to ask again after the change. The
    // pointer is set here, since without a master the request would have counted as a stranger's.
    m_modeMaster->onChangeRefused();
}

void CSystemMGR::sendEnterRunMode()
{
    // Follows the guard that found another runner, so current() is not null.
    m_list.current()->sendEnterRunMode(m_runMode, m_subMode);
}

void CSystemMGR::startAll()
{
    info("********** Start ***********");
    // The start step has no report, so it goes to all runners without waiting. The loop leaves the
    // position behind the last runner, where current() is null, and a done report that names a
    // runner would be dropped in this state.
    for (m_list.first(); m_list.current() != nullptr; m_list.next()) sendNextStep();
}

void CSystemMGR::sendPrepareModeChange()
{
    m_list.current()->sendPrepareModeChange(m_runMode, m_subMode);
}

void CSystemMGR::traceTerminating()
{
    info("******** Terminate *********");
}

void CSystemMGR::traceBye()
{
    info("*********** Bye ************");
}

bool CSystemMGR::isCurrentRunnersFailure() const
{
    const CSubSystemRunner* runner = static_cast<const evSYMFatalError*>(getCurrentEvent())->runner;
    // Failures that name no runner, or one whose turn it is not, do not move the shut-down.
    return runner != nullptr && runner == m_list.current();
}

bool CSystemMGR::failedAndGoesBack()
{
    // The order of the two tests matters: the position may move only for a failure that counts.
    return isCurrentRunnersFailure() && m_list.previous();
}

void CSystemMGR::traceFailedPreparation()
{
    // Taken from the event because the guard may already have moved the position to the previous
    // runner. The guards let only failures with a runner through, so it is not null.
    const CSubSystemRunner* runner = static_cast<const evSYMFatalError*>(getCurrentEvent())->runner;
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Error, Default, runner->getName(), "->doPrepareTerminate() failed");
}

void CSystemMGR::sendTerminate()
{
    // The same event serves both walks: the runner's first terminate prepares it, and the second,
    // received in TerminationPrepared, ends it.
    m_list.current()->sendTerminate();
}

void CSystemMGR::startTerminating()
{
    traceTerminating();
    // The second backward walk starts only after the first has reached the front, so no subsystem
    // is terminated while another is still preparing. PrepareTermination is entered only with
    // runners, so current() is not null.
    m_list.last();
    m_list.current()->sendTerminate();
}

}  // namespace SYM
