/*
 * Tests the manager of the trace subsystem, first alone and then inside the whole program. The
 * fixture runs the manager's steps and its deletion on the manager's own thread, while the test
 * thread watches through atomics and polling. Booting replaces the installed trace controller, and
 * deletion has to put the earlier one back and release both ports. The last test runs the real
 * program in a temporary folder and then reads the log file that it left.
 */
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TraceTesting.h"
#include "app/CProgramOptions.h"
#include "app/RunSystem.h"
#include "framework/TCSI/CTraceWriter.h"
#include "framework/TCSI/TraceStartLevels.h"
#include "system/SYM/CSystemMGR.h"
#include "system/SYM/TraceChannel.h"
#include "system/SYMI/CConfirmationToken.h"
#include "support/StartupObjects.h"
#include "system/SYMI/IManagerCB.h"
#include "system/TCS/CTraceControlMGR.h"

namespace {

using namespace trace_testing;
using TCS::CTraceControlMGR;
using TCS::CTraceController;
namespace monitor = TCS::MonitorProtocol;

// The counters are atomic because steps end on the manager's thread while the test thread reads
// them.
struct StepCallback : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// The manager registered with the thread manager, its steps run on its own thread as its
// runner would; it is deleted there too.
class CTraceControlMGRTest : public TraceTest {
protected:
    void SetUp() override
    {
        TraceTest::SetUp();
        // Installed ahead of the manager, so that boot has a controller to replace and deletion
        // one to restore.
        TCSI::setTraceController(&before);
        manager = new CTraceControlMGR;
        manager->registerWithThreadMgr();
        managerRunner = &make<thread_manager_testing::OnThread>(manager->getThread());
    }
    void TearDown() override
    {
        // Tests that delete the manager themselves leave null here, which avoids a second
        // deletion.
        if (manager != nullptr) destroyManager();
        TraceTest::TearDown();
    }
    // A failed assertion leaves only this helper, not the calling test, which carries on.
    void onManagerThread(std::function<void()> action) { ASSERT_TRUE(managerRunner->run(std::move(action))); }
    void boot()
    {
        onManagerThread([&] { manager->doCreateSubSystem(); });
        // The test keeps no reference to the token, so a confirmation counted in steps can only
        // come from how the manager handled it.
        onManagerThread([&] { manager->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&steps))); });
    }
    void destroyManager()
    {
        // Blocks until the deletion has run; the test with a controller in use depends on that.
        onManagerThread([&] { delete manager; });
        manager = nullptr;
    }
    // Valid only after boot, since the manager returns null as its controller before that.
    CTraceController& traceController() { return *static_cast<CTraceController*>(manager->getTraceController()); }

    testing_support::FakeTraceController before;
    StepCallback steps;
    CTraceControlMGR* manager = nullptr;
    thread_manager_testing::OnThread* managerRunner = nullptr;
};

TEST_F(CTraceControlMGRTest, CreatesAndInstallsTheControllerAndConnectsItToBothIds)
{
    EXPECT_EQ(manager->getName(), "TCS");
    EXPECT_EQ(manager->getPriority(), 26u);
    EXPECT_TRUE(manager->doResolveRelations());
    EXPECT_TRUE(manager->doReadConfiguration());
    EXPECT_EQ(manager->getTraceController(), nullptr);
    boot();
    ASSERT_NE(manager->getTraceController(), nullptr);
    EXPECT_EQ(TCSI::getTraceController(), manager->getTraceController());
    EXPECT_EQ(TCSI::getTraceControlMgr(), manager);
    EXPECT_EQ(traceController().getThread(), manager->getThread());
    EXPECT_EQ(steps.done.load(), 1);
    EXPECT_TRUE(protocol.hasPort(monitor::tracePortId));
    EXPECT_TRUE(protocol.hasPort(monitor::monitorPortId));

    // The callbacks reach the controller: a command connects it.
    protocol.deliver(monitor::monitorPortId, command(monitor::cmdAlive));
    // Polled, because the delivered command need not have been handled when deliver returns.
    ASSERT_TRUE(eventually([&] { return traceController().isConnected(); }));
    protocol.fail(monitor::monitorPortId);
    ASSERT_TRUE(eventually([&] { return !traceController().isConnected(); }));
}

TEST_F(CTraceControlMGRTest, DeletionGivesBackThePortsAndTheControllerItReplaced)
{
    boot();
    destroyManager();
    EXPECT_EQ(TCSI::getTraceController(), &before);
    EXPECT_EQ(TCSI::getTraceControlMgr(), nullptr);
    EXPECT_FALSE(protocol.hasPort(monitor::tracePortId));
    EXPECT_FALSE(protocol.hasPort(monitor::monitorPortId));
    EXPECT_EQ(protocol.released.size(), 2u);
}

TEST_F(CTraceControlMGRTest, AControllerInUseIsDeletedOnlyOnceItsUserIsDone)
{
    boot();
    settle();
    std::atomic<bool> deleted{false};
    // Held through a pointer so that the test can end the writer's life at a chosen moment; while
    // it lives, the controller counts as in use.
    auto writer = std::make_unique<TCSI::CTraceWriterPtr>(manager->getTraceController()->createLogWriter());
    // The deletion waits for the writer, so it needs a second thread: run from the test thread it
    // would never return, as the reset further down would not be reached.
    std::thread ending([&] {
        destroyManager();
        deleted = true;
    });
    // The controller is uninstalled at once; later lines go to the one it replaced.
    ASSERT_TRUE(eventually([&] { return TCSI::getTraceController() == &before; }));
    QEL_TRACE(TCS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "after the end");
    // That something does not happen cannot be polled for, so the deletion gets 50 ms in which it
    // could wrongly finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(deleted.load());
    (*writer)->writeCString("the last record");
    writer.reset();
    ending.join();
    EXPECT_TRUE(deleted.load());
}

// The whole program in this process on a temporary data folder: the trace subsystem starts
// in its place, keeps its log in the data folder, and the system still ends with "Bye".
TEST(CTraceControlMGRSystemTest, TheProgramRunsWithTheTraceSubsystemAndKeepsItsLog)
{
    testing_support::TemporaryDataRoot folder;
    std::filesystem::copy_file(std::filesystem::path(QEL_SOURCE_DIR) / "data" / "ThreadOwnerData.xml",
                               folder.root / "ThreadOwnerData.xml");
    testing_support::copyStartupObjects(folder.root);
    ASSERT_TRUE(MAIN::applyTraceLevels({{"SYM", 4}}).empty());
    MAIN::CSystemSettings settings;
    settings.dataFolder = folder.root;
    std::thread program([&] { EXPECT_EQ(MAIN::runSystem(settings), 0); });
    // Manager and controller appear at different moments of the boot, so either may still be null
    // while this polls.
    ASSERT_TRUE(eventually([] {
        TCSI::ITraceControlMgr* manager = TCSI::getTraceControlMgr();
        auto* controller = manager ? static_cast<CTraceController*>(manager->getTraceController()) : nullptr;
        return controller != nullptr && controller->isInState(CTraceController::Disconnected);
    }));
    // The levels come back to the defaults of the start options.
    EXPECT_EQ(SYM::traceChannel().getLevel(), 4);
    // Capturing starts before the termination request and is read after the join, so the shutdown
    // lines are complete, down to the last one.
    testing::internal::CaptureStdout();
    SYM::CSystemMGR::requestTermination();
    program.join();
    const std::string out = testing::internal::GetCapturedStdout();
    // Channel levels and start levels belong to the process and outlive this test; without the
    // reset, later tests would inherit level 4.
    SYM::traceChannel().setDefaultLevel(3);
    TCSI::clearStartLevels();
    EXPECT_NE(out.find("SYM/Info/Slave> TCS->doTerminate()"), std::string::npos) << out;
    EXPECT_NE(out.find("SYM/Info/Master> *********** Bye ************"), std::string::npos) << out;
    EXPECT_EQ(TCSI::getTraceControlMgr(), nullptr);

    // Set up only after the program thread has been joined, so these process-wide instances do not
    // meet those of the run; they are taken down in reverse order after parsing.
    ScopedOSService service;
    FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.root));
    THM::CThreadMgr::create();
    const std::vector<TCS::CTraceRecord> records = parse(testing_support::readFile(folder.root / "logData.log"));
    THM::CThreadMgr::destroy();
    FSAI::IAbstractFactory::deleteInstance();
    // The marker is the only record expected: the shutdown lines found on standard output above do
    // not appear in the log.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(afterStamp(records[0].getText()), TCS::CLogController::syncMarker);
    EXPECT_EQ(records[0].getChannelName(), "TCS");
}

}  // namespace
