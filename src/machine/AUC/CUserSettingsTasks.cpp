/*
 * Decides what each update sub-mode does around a save or restore. A task's start calls startSave
 * or startRestore on the controller, and the outcome comes back through onSucceeded or onFailed. A
 * failure may put up a box; the answer 0 posts a new start, any other answer goes to refused. The
 * manual tasks report to the starter over the bus, while the two update tasks write the EEPROM
 * status and then ask for a restart, so that the next program start finds the new status.
 */
#include "machine/AUC/CUserSettingsTasks.h"

#include "framework/TCSI/Assertion.h"
#include "machine/AUC/TraceChannel.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/ServiceTestMessages.h"

namespace AUC {

namespace {

using Controller = CAutomaticUpdateController;
using Response = MSBI::CMsgSrcResponse;

// Kept outside the task so that it outlives the task object when a mode is left and entered again;
// a program restart clears it.
bool s_noMemoryStickShown = false;

class CTask : public Controller::ITask {
public:
    explicit CTask(Controller& controller) : m_controller(controller) {}
    void onStartMode() override {}
    void onMessageBoxResult(const MSBI::CMsgUIMessageBoxResult& result) override
    {
        if (result.getResult() == 0) {
            // The retry is posted as an event rather than run here, so it takes the same path as a
            // first start.
            m_controller.postTaskStart();
        } else {
            refused();
        }
    }

protected:
    // The user did not confirm the box.
    virtual void refused() { Controller::sendResponse(Response::eTestFailed); }
    void unexpected(std::int32_t reason)
    {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "unexpected failure reason ", reason);
        QEL_ASSERT(false);
    }

    Controller& m_controller;
};

// The two manual sub-modes and the save for the update share their failure boxes.
class CManualTask : public CTask {
public:
    CManualTask(Controller& controller, bool save) : CTask(controller), m_save(save) {}
    void start() override
    {
        // Sent on each run, so a retry after a box tells the starter again that the work is
        // running.
        Controller::sendResponse(Response::eTestRunning);
        if (m_save) {
            m_controller.startSave();
        } else {
            m_controller.startRestore();
        }
    }
    void onSucceeded() override { Controller::sendResponse(Response::eTestPassed); }
    void onFailed(std::int32_t reason) override
    {
        switch (reason) {
        case IAUCTaskResult::eInsufficientMemory:
            // Only a save can run out of space and only a restore can find invalid files; the
            // opposite pairing counts as unexpected. No response goes out with a box: the starter
            // hears of a failure only if the user refuses the retry.
            if (!m_save) return unexpected(reason);
            m_controller.messages().showInsufficientMemory(1);
            return;
        case IAUCTaskResult::eNoMemoryStick: m_controller.messages().showNoMemoryStick(1); return;
        case IAUCTaskResult::eInvalidFiles:
            if (m_save) return unexpected(reason);
            m_controller.messages().showInvalidFiles(1);
            return;
        case IAUCTaskResult::eOperationFailed: Controller::sendResponse(Response::eTestFailed); return;
        default: unexpected(reason);
        }
    }

private:
    bool m_save;
};

class CSavingUserSettings final : public CManualTask {
public:
    explicit CSavingUserSettings(Controller& controller) : CManualTask(controller, true) {}
};

class CRestoringUserSettings final : public CManualTask {
public:
    explicit CRestoringUserSettings(Controller& controller) : CManualTask(controller, false) {}
};

class CSavingUserSettingsForAutomaticUpdate final : public CManualTask {
public:
    explicit CSavingUserSettingsForAutomaticUpdate(Controller& controller) : CManualTask(controller, true) {}
    void onSucceeded() override
    {
        // The status must be written before the restart is posted, since the next start chooses
        // its mode by it. Clearing the count gives the restore after this update its full number
        // of attempts.
        Controller::setEEPROMUpdateStatus(Controller::eUS_UpdateSoftwareRequested);
        m_controller.configuration().numberOfFailedRestores = 0;
        m_controller.postRestartSystem();
    }
};

class CRestoringUserSettingsForAutomaticUpdate final : public CTask {
public:
    using CTask::CTask;
    // This mode needs no start command: entering it starts the restore.
    void onStartMode() override { m_controller.postTaskStart(); }
    void start() override { m_controller.startRestore(); }
    void onSucceeded() override
    {
        Controller::setEEPROMUpdateStatus(Controller::eUS_RestoreUserdataSucceeded);
        m_controller.postRestartSystem();
    }
    void onFailed(std::int32_t reason) override
    {
        switch (reason) {
        case IAUCTaskResult::eNoMemoryStick:
            // The first box since the program started has type 0, later ones type 1. A missing
            // stick does not add to the failure count, so the user can retry as often as needed.
            m_controller.messages().showNoMemoryStick(s_noMemoryStickShown ? 1 : 0);
            s_noMemoryStickShown = true;
            return;
        case IAUCTaskResult::eInvalidFiles: countFailure(true); return;
        case IAUCTaskResult::eOperationFailed:
            // Decision: a failed operation counts too, so a machine whose restore keeps failing
            // gives the update up after three starts instead of waiting in the restore forever.
            Controller::sendResponse(Response::eTestFailed);
            countFailure(false);
            return;
        default: unexpected(reason);
        }
    }

private:
    // Here a refused box ends the whole update with the status for a failed restore, instead of
    // only sending a failed response.
    void refused() override { giveUp(); }
    void giveUp()
    {
        Controller::setEEPROMUpdateStatus(Controller::eUS_RestoreUserdateFailed);
        m_controller.postRestartSystem();
    }
    void countFailure(bool invalidFiles)
    {
        // A reference into the configuration, so the increment is part of what gets stored and
        // survives a restart. With a limit of 3, counts 1 and 2 are stored and the update stays
        // due; a stored 2 becomes 3 on the next failure and gives up.
        std::uint32_t& failures = m_controller.configuration().numberOfFailedRestores;
        ++failures;
        if (failures >= Controller::kMaxFailedRestores) {
            giveUp();
        } else {
            // The flag passes on whether the invalid-files box belongs to this failure; after a
            // failed operation no such box is asked for.
            m_controller.storeConfiguration(invalidFiles);
        }
    }
};

}  // namespace

std::unique_ptr<Controller::ITask> makeUserSettingsTask(std::int32_t subMode, Controller& controller)
{
    switch (subMode) {
    case 20: return std::make_unique<CSavingUserSettings>(controller);
    case 21: return std::make_unique<CRestoringUserSettings>(controller);
    case 22: return std::make_unique<CRestoringUserSettingsForAutomaticUpdate>(controller);
    case 139: return std::make_unique<CSavingUserSettingsForAutomaticUpdate>(controller);
    // The caller must expect null for a sub-mode without a task.
    default: return nullptr;
    }
}

bool wasNoMemoryStickShown()
{
    return s_noMemoryStickShown;
}

void resetNoMemoryStickShown()
{
    s_noMemoryStickShown = false;
}

}  // namespace AUC
