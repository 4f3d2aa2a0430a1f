// The update controller: carries the user's settings across a software update. In the four
// update sub-modes it makes a task (CUserSettingsTasks.h) that says what a start over the bus
// (CMsgSrcCommand eStart; a PC tool's typed CMsgSRCTestCommand reaches it through the bus's
// bridge) runs, what a failure shows and what the user's answer does; the work
// is done by the save and restore statecharts it owns. The update status lives in EEPROM field
// 1 (0 up to date ... 6 restore failed): the machine controller's start-up asks for the
// preferred mode, which is Setup::AutomaticUpdateRestoreUserSettings while an update is due,
// and the start step shows the outcome of an update once. The configuration
// "AutomaticUpdateController" (NumberOfFailedRestores, MaxRestoreItems) is loaded at the
// configuration step and stored by the controller.
//
// A restart ends the process with kRestartExitCode after the configuration was stored, for
// the launcher (scripts/run) to start the program again.
//
//   ROOT ── initialized ─┬─ idle ──evAUCEnterMode──▶ modeActivated
//                        └─ modeActivated ─┬─ idle ──evAUCTaskStart──▶ running ──result──▶ idle
//                                          ├─ savingConfiguration (until stored, 3000 ms at most)
//                                          ├─ reboot (3000 ms) ──▶ stillAlive
//                                          └─ stillAlive
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "interfaces/AUCI/IAutomaticUpdateControllerMGR.h"
#include "machine/AUC/CUpdateMessages.h"
#include "machine/AUC/IAUCTaskResult.h"
#include "messaging/MSBI/CMsgBusClient.h"
#include "persistence/PLAI/IReceiveDataCB.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace OXF {
class IOxfTimeout;
}  // namespace OXF

namespace AUC {

class CAUCRestoreUserSettings;
class CAUCSaveUserSettings;

class CAutomaticUpdateController : public OXF::OMTableReactive<CAutomaticUpdateController, MSBI::CMsgBusClient>,
                                   public IAUCTaskResult,
                                   public AUCI::IAutomaticUpdateController,
                                   public PLAI::IReceiveDataCB {
public:
    enum EUpdateStatus : std::int32_t {
        eUS_UpToDate = 0,
        eUS_UpdateSoftwareRequested = 1,
        eUS_UpdateSoftwareSucceeded = 2,
        eUS_UpdateSoftwareFailed = 3,
        eUS_RestoreUserdataRequested = 4,
        eUS_RestoreUserdataSucceeded = 5,
        eUS_RestoreUserdateFailed = 6,
    };
    enum State {
        ROOT,
        initialized,
        idle,
        modeActivated,
        modeActivated_idle,
        running,
        savingConfiguration,
        reboot,
        stillAlive,
        stateCount
    };
    static constexpr std::int32_t kStatusField = 1;
    static constexpr std::int32_t kResumeField = 14;
    static constexpr std::int32_t kWaitMs = 3000;
    // The exit code of a restart: the launcher starts the program again when it sees it.
    static constexpr int kRestartExitCode = 75;
    // Three automatic restores that fail give the update up.
    static constexpr std::uint32_t kMaxFailedRestores = 3;

    // The stored configuration (its own object: the bus handler's name and the object's class
    // name cannot be one operation).
    class CConfiguration : public SERI::IComplexType {
    public:
        static constexpr const char* kClassName = "AutomaticUpdateController";
        const char* getName() const override { return kClassName; }
        void serialize(SERI::ISerContext& context) override;
        std::uint16_t getObjectId() const override { return m_objectId; }
        void setObjectId(std::uint16_t id) override { m_objectId = id; }

        std::uint32_t numberOfFailedRestores = 0;
        std::uint32_t maxRestoreItems = 0;

    private:
        std::uint16_t m_objectId = 1;
    };

    // What the task of an update sub-mode does with the controller's events.
    class ITask {
    public:
        virtual ~ITask() = default;
        virtual void onStartMode() = 0;
        virtual void onMessageBoxResult(const MSBI::CMsgUIMessageBoxResult& result) = 0;
        virtual void onFailed(std::int32_t reason) = 0;
        virtual void onSucceeded() = 0;
        virtual void start() = 0;
    };

    // On the manager's thread.
    explicit CAutomaticUpdateController(OXF::OMThread* thread);
    ~CAutomaticUpdateController() override;

    std::string getName() const override { return "AUC::CAutomaticUpdateController"; }

    // The steps of the manager.
    bool resolveRelations();
    bool readConfiguration();
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    void enterRunMode(std::int32_t runMode, std::int32_t subMode, const SYMI::CConfirmationTokenPtr& token);
    void prepareModeChange(const SYMI::CConfirmationTokenPtr& token);
    void start();

    void getPreferredMode(AUCI::IAUCPreferredModeCB* callback) override;

    // The save and restore statecharts' reports.
    void taskFailed(std::int32_t reason) override;
    void taskSucceededWithValue(float value) override;
    void taskSucceeded() override;

    // The persistence manager's answers, on its thread.
    void onResult(bool loaded) override;
    void onStatus(std::int32_t status) override;

    void onMsgSrcCommand(const MSBI::CMsgSrcCommand& message) override;
    void onMsgUIMessageBoxResult(const MSBI::CMsgUIMessageBoxResult& message) override;

    // What the tasks use.
    static std::int32_t getUpdateStatus();
    static void setEEPROMUpdateStatus(std::int32_t status);
    void storeConfiguration(bool showInvalidFiles);
    CUpdateMessages& messages() { return *m_messages; }
    CConfiguration& configuration() { return m_configuration; }
    void postTaskStart();
    void postRestartSystem();
    void startSave();
    void startRestore();
    static void sendResponse(std::int32_t response);

    // How the process ends for a restart; tests put their own in (null: the real end).
    using CRestart = void (*)(int exitCode);
    static void setRestartHook(CRestart restart);

    ITask* getCurrentTask() const { return m_task.get(); }
    CAUCSaveUserSettings* getSave() const { return m_save.get(); }
    CAUCRestoreUserSettings* getRestore() const { return m_restore.get(); }

    // Runs the entry actions of one state alone (a test starts the restart so).
    void entryAction(int state);
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    void rebootSystem();
    void processStart();
    void answerPreferredMode(AUCI::IAUCPreferredModeCB* callback);
    void setAcceptingTaskMessages(bool on);
    void configurationStored(std::int32_t status);

    // The statechart's guards and actions.
    bool isWorkRunning() const { return m_workRunning; }
    // The answer awaited is the last store's: the restart may follow.
    bool isLastStoreAwaited() const { return m_storesPending <= 1; }
    void acceptTaskMessages() { setAcceptingTaskMessages(true); }
    void refuseTaskMessages() { setAcceptingTaskMessages(false); }
    void storeConfigurationOnly() { storeConfiguration(false); }
    void scheduleWait();
    void cancelWait();
    void showResetFailed() { CUpdateMessages::showResetFailed(); }
    void refuseStartWhileWorkRuns();
    void refuseSecondStart();
    void startTask() { m_task->start(); }
    void endWork() { m_workRunning = false; }
    void reportSuccessToTask() { m_task->onSucceeded(); }
    void reportFailureToTask();
    void warnModeLeftWhileRunning();
    void dropTask();
    void takeStoredConfiguration();
    void traceStoreTimedOut();
    void startModeOfTask();
    void dispatchTakenMessage();
    void answerTakenPreferredMode();
    void dropOutsideTask();

    CConfiguration m_configuration;
    bool m_showInvalidFilesWhenStored = false;
    std::unique_ptr<CUpdateMessages> m_messages;
    std::unique_ptr<CAUCRestoreUserSettings> m_restore;
    std::unique_ptr<CAUCSaveUserSettings> m_save;
    std::unique_ptr<ITask> m_task;
    OXF::IOxfTimeout* m_timeout = nullptr;
    // Stores asked for and not answered yet; a restart waits for them.
    int m_storesPending = 0;
    // A save or restore runs and has not reported yet.
    bool m_workRunning = false;
};

}  // namespace AUC
