// The system manager: the one reactive object that brings every subsystem up, switches them
// between run modes and shuts them down. Subsystem managers register with it through their
// package's instance setter while the program entry builds the system; when the entry reports
// that all are registered, it takes every subsystem through each start-up step before the next
// step begins (create, resolve relations, read configuration, initialise, calibrate,
// post-calibrate), then waits for the mode master's run-mode requests and takes every subsystem
// into each requested mode. On request it prepares the termination and terminates every
// subsystem in reverse order, writes "Bye", waits 500 ms and releases the waiting entry.
//
// It never calls a manager itself: it keeps one runner per subsystem (CSubSystemRunner) in an
// ordered list and sends one runner at a time an event, waiting for that runner's report. It
// runs on the framework main thread; every public operation may be called from any thread.
//
//     SYM::CSystemMGR::create();                 // before the managers are registered
//     ... managers: construct, registerWithThreadMgr, package setter ...
//     OXF::start(true, 0);
//     SYM::CSystemMGR::runUntilTerminated();     // returns after the end of the system
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMProtected.h"
#include "framework/OXF/OMTableReactive.h"
#include "framework/THM/CTHMThreadPriorityBooster.h"
#include "system/SYM/CSubSystemList.h"
#include "system/SYMI/IManagerCB.h"
#include "system/SYMI/RunModes.h"

namespace SYMI {
class IChangeRunModeCB;
class ISubSystemMGR;
}  // namespace SYMI

namespace OXF {
class OMState;
}

namespace VER {
class CVersionInfo;
}

namespace SYM {

class CLiveRunners;
class CSubSystemRunner;

class CSystemMGR : public OXF::OMTableReactive<CSystemMGR>, public SYMI::IManagerCB {
public:
    enum State {
        ROOT,
        WaitOnFirstSubSystemRegister,
        WaitOnSubSystemRegister,
        BootingSubSystems,
        CreatingSubSystems,
        ResolvingRelations,
        ReadingConfiguration,
        Initializing,
        Calibrating,
        Postcalibrating,
        Started,
        SettingRunMode,
        RunModeSet,
        PrepareModeChange,
        Terminate,
        PrepareTermination,
        Terminating,
        Pause,
        FatalErrorOccured,
        stateCount
    };

    // The pause between "Bye" and the release of the entry.
    static constexpr std::int32_t pauseMs = 500;

    // Creates the end-of-system flag and the system manager and starts its behaviour; a failed
    // check when one exists.
    static void create();
    // A failed check when there is none (before create and after the end of the system).
    static CSystemMGR& instance();
    // The system manager, or null.
    static CSystemMGR* findInstance();
    // Tells the system manager that all subsystems are registered and waits for the end of the
    // system; then forgets the system manager and deletes the flag.
    static void runUntilTerminated();
    // Asks the system to terminate: at once when a system manager exists, otherwise as soon as
    // the next one is created. Safe at any time and on any thread (signal watchers).
    static void requestTermination();
    // resolveRelation when a system manager exists; nothing otherwise.
    static void reportRelation(SYMI::ISubSystemMGR* manager);
    // fatalError when a system manager exists; nothing otherwise. Any thread (the exception
    // manager escalates fatal exceptions this way).
    static void raiseFatalError();
    // isSubSystemRegistered of the system manager; false when none exists.
    static bool isRegistered(const std::string& name);
    // Called on the system manager's thread once the start-up steps are complete and the mode
    // master has been told (null: nobody).
    static void setStartedHook(void (*hook)());
    // Whether the system of this process went into its fatal-error state (also after its end).
    static bool hasFatalErrorOccurred();
    // With true, a fatal error before the start-up is done (the state Started) ends the system
    // at once, as a termination request would; otherwise it waits for one.
    static void setEndAfterStartFailure(bool end);
    // Called on the system manager's thread when a fatal error ends the start-up and the system
    // waits to be asked to end (not with setEndAfterStartFailure(true)); null: nobody.
    static void setStartFailedHook(void (*hook)());
    // The run-mode name, and "::" with the sub-mode name when the sub mode is not 0.
    static std::string getRunModeName(std::int32_t runMode, std::int32_t subMode);

    // Records the manager's name and gives it a runner; a failed check for null.
    void registerSubSystem(SYMI::ISubSystemMGR* manager);
    bool isSubSystemRegistered(const std::string& name);
    // While relations are resolved: the subsystem whose resolve step runs uses this one.
    void resolveRelation(SYMI::ISubSystemMGR* manager);
    // The mode master registers from its initialise, calibrate or post-calibrate step.
    void registerModeMaster(SYMI::IChangeRunModeCB* master);
    // Acted on only when it comes from the mode master.
    void receiveEvChangeRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, SYMI::IChangeRunModeCB* master);
    // The older form without sub mode.
    void changeRunMode(SYMI::ERunModes runMode, SYMI::IChangeRunModeCB* master);
    // Asks the system to terminate. (Once the system manager has ended itself, the framework's
    // termination of the object.)
    void terminate() override;
    const VER::CVersionInfo& getVersion() const { return *m_version; }

    // The system manager's own callback (also what a fatal exception reaches).
    void stepDone() override;
    void fatalError() override;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    class RunnerCallback;
    struct CChart;

    CSystemMGR();
    ~CSystemMGR() override;

    int rootTakeEvent() override;

    // Reports of a runner (through its callback) and of the system manager's own callback.
    void reportDone(const CSubSystemRunner* runner);
    void reportFatalError(const CSubSystemRunner* runner);

    bool isEvent(std::int16_t id) const;
    bool isActive(State state) const;
    bool isWaitingForDone() const;
    // A step still open when the walk is abandoned reports once more; that report is dropped.
    void noteAbandonedStep(const CSubSystemRunner* failedRunner);

    void addRunner(SYMI::ISubSystemMGR* manager);
    void sendNextStep();
    void enterRunMode();
    void checkModeMaster();
    void onFatalError();
    void logElapsed(const char* phase);
    void logStartingApplication();
    void recordPhaseStart() { OSSI::IOSServiceMGR::getTimeStamp(m_phaseStart); }
    void registerModeMasterNow(SYMI::IChangeRunModeCB* master);
    std::string runModeText() const { return getRunModeName(m_runMode, m_subMode); }
    void endOfSystem();

    // The statechart's actions and guards.
    template <const char* Phase>
    void logPhase();
    void startCreating();
    void noteStarted() { m_started = true; }
    void announceRunMode();
    void raiseBooster() { m_booster.raise(); }
    void enterFatalError();
    void startTermination();
    void startPause();
    void cancelPause();
    void registerSystemThread();
    void addRegisteredRunner();
    void noteTerminatePending() { m_terminatePending = true; }
    bool isTerminatePending() const { return m_terminatePending; }
    bool hasNoSubSystem() const { return m_list.isEmpty(); }
    bool hasRunners() const { return !m_list.isEmpty(); }
    void traceNoSubSystem();
    bool abandonsStep();
    bool abandonsFailedStep();
    // They move to the next (previous) runner; false past the end.
    bool nextRunner() { return m_list.next(); }
    bool previousRunner() { return m_list.previous(); }
    bool findsUnresolved() { return m_list.findFirstUnresolved(); }
    void startResolving();
    bool resolvesRelation();
    bool reportsCycle();
    void sendResolveStep();
    void startReadingConfiguration();
    void startInitializing();
    void takeModeMaster();
    void startCalibrating();
    void startPostcalibrating();
    void completeStart();
    bool isFromStranger() const;
    void ignoreStranger();
    void takeRunMode();
    void startModeChange();
    void refuseChange();
    void sendEnterRunMode();
    void startAll();
    void sendPrepareModeChange();
    void traceTerminating();
    void traceBye();
    bool isCurrentRunnersFailure() const;
    bool failedAndGoesBack();
    void traceFailedPreparation();
    void sendTerminate();
    void startTerminating();

    OXF::OMProtected m_lock;
    std::set<std::string> m_registeredNames;
    THM::CTHMThreadPriorityBooster m_booster;
    OSSI::TimeStamp m_phaseStart = 0;
    std::atomic<OSSI::TimeStamp> m_lastStepDone{0};
    SYMI::ERunModes m_runMode = SYMI::Sewing;
    SYMI::ESYMISubModes m_subMode = SYMI::Default;
    std::atomic<bool> m_relationsResolved{false};
    std::unique_ptr<VER::CVersionInfo> m_version;
    CSubSystemList m_list;
    std::shared_ptr<CLiveRunners> m_liveRunners;
    SYMI::IChangeRunModeCB* m_modeMaster = nullptr;
    OXF::IOxfTimeout* m_pauseTimeout = nullptr;

    std::vector<std::unique_ptr<RunnerCallback>> m_runnerCallbacks;
    const CSubSystemRunner* m_staleFrom = nullptr;
    // A terminate request came before all subsystems were registered.
    bool m_terminatePending = false;
    // The start-up has come through (the state Started was entered).
    bool m_started = false;
};

}  // namespace SYM
