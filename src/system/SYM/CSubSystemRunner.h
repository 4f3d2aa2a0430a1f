// The runner of one subsystem manager: a reactive object on the manager's own thread through
// which the system manager drives the manager. The system manager sends the runner an event
// (on the main thread); the runner calls the manager's step on the manager's thread, times it,
// and reports the step done or failed back. Its statechart hands each step to the manager once
// and in the fixed order. The runner owns the manager: when it ends after the terminate step it
// deletes it.
//
//   Registered --next--> Booting[create; SubSystemCreated --next/resolve--> RelationsResolved
//       --next/read--> ConfigurationRead --next--> NEXTHelperState] --> Running[initialise;
//       Initializing --next/calibrate--> Calibrating --next/post-calibrate--> ModeChangePrepared
//       --enter/run mode--> EnteringRunMode --next/start--> RunModeEntered --prepare--> ...]
//   Registered, Booting, Running, FatalErrorOccured --terminate--> TerminationPrepared
//       --terminate/doTerminate--> Terminating --5 ms--> (done; deleted)
//   Booting, Running --fatal--> FatalErrorOccured
//
// A token step left open when the runner leaves its running state is closed at that moment
// (reported done once, so the system manager's walk stays in step) and its late confirmation is
// ignored. A manager whose runner is asked to terminate before it was created is not called.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMTableReactive.h"
#include "framework/THM/CTHMThreadPriorityBooster.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"
#include "system/SYMI/RunModes.h"

namespace SYMI {
class ISubSystemMGR;
}

namespace SYM {

// The runners of one system that are not deleted yet. A runner deletes its manager after its
// last done report, so the program entry waits here before it tears the process down.
class CLiveRunners {
public:
    void add();
    void remove();
    // Returns once every runner added has been removed (true), or after the limit (false).
    bool waitUntilNone(std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_none;
    std::size_t m_count = 0;
};

class CSubSystemRunner : public OXF::OMTableReactive<CSubSystemRunner>, public SYMI::IManagerCB {
public:
    enum State {
        ROOT,
        Registered,
        Booting,
        SubSystemCreated,
        RelationsResolved,
        ConfigurationRead,
        NEXTHelperState,
        Running,
        Initializing,
        Calibrating,
        ModeChangePrepared,
        EnteringRunMode,
        RunModeEntered,
        TerminationPrepared,
        Terminating,
        FatalErrorOccured,
        stateCount
    };

    // Delay between the terminate step's return and its done report.
    static constexpr std::int32_t terminateDelayMs = 5;

    // Lives on the manager's thread (a failed check when it has none) and takes the manager
    // over. Reports go to the system manager's callback, which is not owned. Counted among
    // the live runners given, until deleted.
    CSubSystemRunner(SYMI::ISubSystemMGR* manager, SYMI::IManagerCB* systemCallback,
                     std::shared_ptr<CLiveRunners> live = nullptr);
    // Deletes the manager.
    ~CSubSystemRunner() override;

    // Senders, called by the system manager: each queues one event on the runner.
    void sendNextStep();
    void sendEnterRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode);
    void sendPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode);
    void sendTerminate();
    void sendSystemCalibrated();
    void sendSystemInitialized();
    void sendFatalError();

    // The token callback of the runner's steps: timing line, then the report to the system
    // manager.
    void stepDone() override;
    void fatalError() override;

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

    // The manager's name (kept, so that it outlives the manager).
    const std::string& getName() const { return m_name; }
    SYMI::ISubSystemMGR* getManager() const { return m_manager; }
    bool isResolved() const { return m_resolved; }
    void setResolved(bool resolved) { m_resolved = resolved; }
    std::uint32_t getListIndex() const { return m_listIndex; }
    void setListIndex(std::uint32_t index) { m_listIndex = index; }

private:
    struct CChart;
    struct StepLink;
    class StepConfirmation;

    // Step operations on the manager's thread.
    void doCreateSubSystem();
    bool doResolveRelations();
    bool doReadConfiguration();
    void doInitialize();
    void doCalibrate();
    void doPostCalibrate();
    void doEnterRunMode(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode);
    void doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode);
    void doStart();
    void doPrepareTerminate();
    void doTerminate();
    void onSystemInitialized();
    void leaveRunning();

    // The statechart's further actions.
    void enterTakenRunMode();
    void prepareTakenModeChange();
    void onSystemCalibrated();
    void onFatalErrorEntered();
    void markEnteringRunMode() { m_enteringRunMode.store(true); }
    void clearEnteringRunMode() { m_enteringRunMode.store(false); }
    void scheduleTerminateDone();
    void endTerminating();
    // A step that the manager refused.
    void reportFatalError();

    void traceStep(const char* text, const std::string& detail = std::string());
    void recordStepStart() { OSSI::IOSServiceMGR::getTimeStamp(m_stepStart); }
    void recordStepSent()
    {
        OSSI::TimeStamp now = 0;
        OSSI::IOSServiceMGR::getTimeStamp(now);
        m_stepSent.store(now);
    }
    void logStepTime(const std::string& step);
    // Done without a timing line.
    void reportDone();
    // A token for the current step whose confirmation comes back to the runner.
    SYMI::CConfirmationTokenPtr newStepToken(const char* stepName);
    // Closes the open token step, if any; true when there was one.
    bool abandonStep();

    bool m_resolved = false;
    std::string m_stepName;
    THM::CTHMThreadPriorityBooster m_booster;
    OSSI::TimeStamp m_stepStart = 0;
    // Written on the main thread; the start step, which nobody waits for, may still read it.
    std::atomic<OSSI::TimeStamp> m_stepSent{0};
    std::uint32_t m_listIndex = 0;
    SYMI::ISubSystemMGR* m_manager;
    SYMI::IManagerCB* m_systemCallback;
    OXF::IOxfTimeout* m_terminateTimeout = nullptr;

    const std::string m_name;
    bool m_created = false;
    std::atomic<bool> m_enteringRunMode{false};
    std::shared_ptr<StepLink> m_link;
    std::shared_ptr<CLiveRunners> m_live;
};

}  // namespace SYM
