// The update controller in a manual sub-mode on the real bus: starts and answers of the user
// reach the task only while the sub-mode is active, a box's answer 0 runs the work again, and
// only the answer to the box shown last counts; a start waits for the report of the work before.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "AucTesting.h"
#include "machine/AUC/CAUCRestoreUserSettings.h"
#include "machine/AUC/CAutomaticUpdateController.h"
#include "machine/AUC/CUserSettingsTasks.h"
#include "messaging/BusTesting.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "machine/AUC/TraceChannel.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/FSAI/CStoresInFlight.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IWriter.h"
#include "persistence/SDD/CEepromDevice.h"
#include "system/SYMI/IManagerCB.h"

namespace fs = std::filesystem;
using Controller = AUC::CAutomaticUpdateController;

namespace {

using namespace std::chrono_literals;

class StepDone : public SYMI::IManagerCB {
public:
    void stepDone() override {}
    void fatalError() override { failed = true; }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(this)); }
    std::atomic<bool> failed{false};
};

class UpdateControllerTest : public bus_testing::BusTest {
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
        SDDWin32::CWin32FsDevice::createDevices();
        PLA::CPersistenceDevice::createDevices();
        auc = worker("AUC");
        controller = &makeOn<Controller>(auc, auc.thread);
        controller->configuration().maxRestoreItems = 128;
        auc.run([&] { controller->initialize(steps.token()); });
        auto& watch = handler("watch");
        watch.setAccepting(MSBI::kMsgSrcResponse, true);
        watch.setAccepting(MSBI::kMsgUIMessageBox, true);
        watch.onVisit = [this](const MSBI::IMsg& message) {
            std::lock_guard lock(m_mutex);
            if (message.getKind() == MSBI::kMsgSrcResponse) {
                m_seen.push_back("response " + std::to_string(static_cast<const MSBI::CMsgSrcResponse&>(message).getResponse()));
            } else {
                const auto& box = static_cast<const MSBI::CMsgUIMessageBox&>(message);
                m_seen.push_back("box " + std::to_string(box.getType()) + " " + box.getCaption());
                m_lastBox = box.getId();
            }
        };
        ASSERT_TRUE(watch.subscribe(5));
    }
    void TearDown() override
    {
        auc.run([&] { controller->MSBI::CMsgHandler::unsubscribe(); });
        PLA::CPersistenceDevice::destroyDevices();
        SDDWin32::CWin32FsDevice::destroyDevices();
        SDDI::IDeviceMGR::deleteInstance();
        EXPECT_FALSE(steps.failed);
        BusTest::TearDown();
    }
    bool inMode()
    {
        bool in = false;
        auc.run([&] { in = controller->isIn(Controller::modeActivated_idle); });
        return in;
    }
    // Waits until the count of things seen reaches count; what was seen.
    std::vector<std::string> seen(std::size_t count)
    {
        testing_support::eventually([&] {
            std::lock_guard lock(m_mutex);
            return m_seen.size() >= count;
        });
        flushBus();
        auc.flush();
        flushBus();
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::int32_t lastBox()
    {
        std::lock_guard lock(m_mutex);
        return m_lastBox;
    }

    messaging_testing::Worker auc;
    Controller* controller = nullptr;
    StepDone steps;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::int32_t m_lastBox = 0;
};

TEST_F(UpdateControllerTest, InTheSaveSubModeAnAnswerZeroRunsTheSaveAgainAndOnlyTheShownBoxCounts)
{
    fs::remove_all(root / "PC_CARD");
    // Outside an update sub-mode nothing is taken.
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_TRUE(seen(0).empty());

    auc.run([&] { controller->enterRunMode(3, 20, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStep));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(2), (std::vector<std::string>{"response 1", "box 1 QEL_UPD_NO_MEMORYSTICK"}));

    bus->send(new MSBI::CMsgUIMessageBoxResult(lastBox() + 100, 0));
    EXPECT_EQ(seen(2).size(), 2u) << "another box's answer changes nothing";
    bus->send(new MSBI::CMsgUIMessageBoxResult(lastBox(), 0));
    EXPECT_EQ(seen(4), (std::vector<std::string>{"response 1", "box 1 QEL_UPD_NO_MEMORYSTICK", "response 1",
                                                 "box 1 QEL_UPD_NO_MEMORYSTICK"}));
    bus->send(new MSBI::CMsgUIMessageBoxResult(lastBox(), 1));
    EXPECT_EQ(seen(5).back(), "response 4");

    // The stick is back: the save passes.
    fs::create_directories(root / "PC_CARD");
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(7).back(), "response 3");

    // After the mode change the task is gone and starts are not taken.
    auc.run([&] { controller->prepareModeChange(steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] {
        bool idle = false;
        auc.run([&] { idle = controller->isIn(Controller::idle) && controller->getCurrentTask() == nullptr; });
        return idle;
    }));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(7).size(), 7u);
}

TEST_F(UpdateControllerTest, OneStartRunsTheTaskOnceWhetherAToolSendsItTypedOrItComesOnTheBus)
{
    MSGI::IMsgChannel::startMessaging();
    AUC::traceChannel().setLevel(TCSI::Level::Info);
    fs::remove_all(root / "PC_CARD");
    auc.run([&] { controller->enterRunMode(3, 20, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    const auto starts = [&] {
        std::size_t n = 0;
        for (const std::string& text : lines.texts("AUC")) n += text == "start of the update task" || text.find("start refused") != std::string::npos;
        return n;
    };

    // A PC tool's start reaches the controller through the bridge, as the bus start.
    messaging_testing::Worker tool = worker("Tool");
    auto& sender = makeOn<SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender>(tool);
    tool.run([&] { sender.send(std::int32_t(SRCI::CMsgSRCTestCommand::eStart)); });
    EXPECT_EQ(seen(2), (std::vector<std::string>{"response 1", "box 1 QEL_UPD_NO_MEMORYSTICK"}));
    EXPECT_EQ(starts(), 1u) << "a start refused or run twice";
    // The task's bus response is the typed channel's last response too.
    EXPECT_EQ(SRCI::CMsgSRCTestResponse::getLastResponse(), SRCI::CMsgSRCTestResponse::eRunning);

    bus->send(new MSBI::CMsgUIMessageBoxResult(lastBox(), 1));
    EXPECT_EQ(seen(3).back(), "response 4");
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(5).size(), 5u);
    EXPECT_EQ(starts(), 2u);
    AUC::traceChannel().resetLevel();
}

TEST_F(UpdateControllerTest, ARestoreWithoutBackupShowsTheInvalidFilesBoxAndASecondStartIsRefused)
{
    auc.run([&] { controller->enterRunMode(3, 21, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    // The restore checks the empty stick once and refuses it; a second start in between is refused.
    // The controller's thread waits until the bus has handed it both starts, so that the second
    // comes while the first one's restore runs however busy the host is.
    std::promise<void> release;
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        auc.run([&] {
            holding = true;
            release.get_future().wait();
        });
    });
    ASSERT_TRUE(testing_support::eventually([&] { return holding.load(); }));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    flushBus();
    release.set_value();
    holder.join();
    EXPECT_EQ(seen(2), (std::vector<std::string>{"response 1", "box 1 QEL_UPD_INVALID_FILES"}));
    EXPECT_TRUE(inMode());
}

TEST_F(UpdateControllerTest, AfterASaveHasPassedTheNextStartSavesAgain)
{
    auc.run([&] { controller->enterRunMode(3, 20, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(2), (std::vector<std::string>{"response 1", "response 3"}));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(4), (std::vector<std::string>{"response 1", "response 3", "response 1", "response 3"}));
}

// The sub-mode is left while its restore waits for the stick: the mode is idle, and in the
// sub-mode entered again a start is refused until the late report of that restore comes.
TEST_F(UpdateControllerTest, AStartWhileTheWorkOfALeftSubModeRunsIsRefusedUntilItsLateReport)
{
    fs::remove_all(root / "PC_CARD");
    auc.run([&] { controller->enterRunMode(3, 21, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    auc.run([&] {
        controller->postTaskStart();
        controller->prepareModeChange(steps.token());
    });
    EXPECT_EQ(seen(1), std::vector<std::string>{"response 1"});
    bool waiting = false;
    auc.run([&] {
        waiting = controller->isIn(Controller::idle) && controller->getCurrentTask() == nullptr &&
                  controller->getRestore()->isIn(AUC::CAUCRestoreUserSettings::retryCheck);
    });
    ASSERT_TRUE(waiting);

    auc.run([&] { controller->enterRunMode(3, 21, steps.token()); });
    ASSERT_TRUE(testing_support::eventually([&] { return inMode(); }));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(1).size(), 1u) << "a start while the earlier restore runs";
    EXPECT_TRUE(lines.waitFor("AUC", "the work of an earlier run still runs; start refused"));

    // The stick comes (the next check, on a 10 ms tick): the late report is dropped, and the
    // next start runs.
    fs::create_directories(root / "PC_CARD");
    step(AUC::CAUCRestoreUserSettings::kRetryMs / 10);
    ASSERT_TRUE(lines.waitFor("AUC", "an update event outside an update task is dropped"));
    bus->send(new MSBI::CMsgSrcCommand(MSBI::CMsgSrcCommand::eStart));
    EXPECT_EQ(seen(3), (std::vector<std::string>{"response 1", "response 1", "box 1 QEL_UPD_INVALID_FILES"}));
}

// Records the answer to the question of the preferred start-up mode.
class PreferredMode : public AUCI::IAUCPreferredModeCB {
public:
    void onPreferredMode(bool wanted, std::int32_t subMode, std::int32_t runMode) override
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::to_string(wanted) + " " + std::to_string(subMode) + " " + std::to_string(runMode);
    }
    std::string answer()
    {
        std::lock_guard lock(m_mutex);
        return m_answer;
    }

private:
    std::mutex m_mutex;
    std::string m_answer;
};

TEST_F(UpdateControllerTest, AfterTheSoftwareUpdateTheMachineWantsToStartInTheUpdatesRestore)
{
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    ASSERT_TRUE(SDDI::IEepromDevice::getInstance()->format(false));
    const struct {
        std::int32_t status;
        const char* answer;
        std::int32_t after;
    } cases[] = {
        // A requested update has succeeded when the new software asks.
        {Controller::eUS_UpdateSoftwareRequested, "1 22 3", Controller::eUS_UpdateSoftwareSucceeded},
        {Controller::eUS_UpdateSoftwareSucceeded, "1 22 3", Controller::eUS_UpdateSoftwareSucceeded},
        {Controller::eUS_UpToDate, "0 22 3", Controller::eUS_UpToDate},
        {Controller::eUS_RestoreUserdataSucceeded, "0 22 3", Controller::eUS_RestoreUserdataSucceeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Controller::setEEPROMUpdateStatus(c.status);
        PreferredMode preferred;
        auc.run([&] { controller->getPreferredMode(&preferred); });
        ASSERT_TRUE(testing_support::eventually([&] { return !preferred.answer().empty(); }));
        EXPECT_EQ(preferred.answer(), c.answer);
        EXPECT_EQ(Controller::getUpdateStatus(), c.after);
    }
    SDDI::IEepromDevice::deleteInstance();
}

TEST_F(UpdateControllerTest, TheThirdFailedRestoreOfTheUpdateGivesTheUpdateUp)
{
    SDDI::IEepromDevice::setInstance(new SDD::CEepromDevice);
    ASSERT_TRUE(SDDI::IEepromDevice::getInstance()->format(false));
    for (const std::int32_t reason : {AUC::IAUCTaskResult::eInvalidFiles, AUC::IAUCTaskResult::eOperationFailed}) {
        SCOPED_TRACE(reason);
        Controller::setEEPROMUpdateStatus(Controller::eUS_UpdateSoftwareSucceeded);
        auc.run([&] {
            const std::unique_ptr<Controller::ITask> task = AUC::makeUserSettingsTask(22, *controller);
            ASSERT_NE(task, nullptr);
            // Two restores failed before (each stored the count); this is the third.
            controller->configuration().numberOfFailedRestores = Controller::kMaxFailedRestores - 1;
            task->onFailed(reason);
            EXPECT_EQ(controller->configuration().numberOfFailedRestores, 3u);
        });
        EXPECT_EQ(Controller::getUpdateStatus(), Controller::eUS_RestoreUserdateFailed);
    }
    SDDI::IEepromDevice::deleteInstance();
}

// The restart ends the process without its exit handlers, and only once every store in flight
// is finished or abandoned whole: a store still being written is abandoned (its temporary file
// goes, the old file stays) and one putting its file in place is waited for. The restart runs
// in a child process, whose only thread is the test's.
TEST_F(UpdateControllerTest, TheRestartEndsTheProcessOnlyOnceEveryStoreInFlightIsFinishedOrAbandoned)
{
#if defined(QEL_TSAN)
    GTEST_SKIP() << "the thread sanitizer cannot follow a child that starts a thread after the fork of a process with threads";
#endif
    testing_support::writeFile(root / "UserSettings.oba", "old settings");
    testing_support::writeFile(root / "ParamEEPromBackup.bin", "old backup");
    // Nothing is under way on the other threads when the child is made.
    flushBus();
    auc.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FSAI::IWriter* writing = FSAI::IAbstractFactory::getInstance()->openWriter(0, "UserSettings.oba", true);
        if (writing == nullptr || writing->write("new settings", 12) != 12) _exit(1);
        std::atomic<bool> committing{false};
        std::thread([&] {
            const std::string temporary = (root / ".ParamEEPromBackup.bin.test.tmp").string();
            const FSAI::CStoresInFlight::CId id = FSAI::CStoresInFlight::begin(temporary, [&] {
                return static_cast<bool>(std::ofstream(temporary, std::ios::binary) << "new backup");
            });
            if (id == 0 || !FSAI::CStoresInFlight::startCommit(id)) _exit(1);
            committing = true;
            // Put in place once the end has begun.
            for (int waits = 0; waits < 30000 && !FSAI::CStoresInFlight::hasEnded(); ++waits)
                std::this_thread::sleep_for(1ms);
            std::error_code ec;
            std::filesystem::rename(temporary, root / "ParamEEPromBackup.bin", ec);
            FSAI::CStoresInFlight::finish(id);
        }).detach();
        while (!committing) std::this_thread::sleep_for(1ms);
        controller->entryAction(Controller::reboot);
        _exit(1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the restart did not end the process";
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Controller::kRestartExitCode) << status;
    std::vector<std::string> temporaries;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp")) temporaries.push_back(name);
    }
    EXPECT_EQ(temporaries, std::vector<std::string>{});
    EXPECT_EQ(testing_support::readFile(root / "UserSettings.oba"), "old settings");
    EXPECT_EQ(testing_support::readFile(root / "ParamEEPromBackup.bin"), "new backup");
}

}  // namespace
