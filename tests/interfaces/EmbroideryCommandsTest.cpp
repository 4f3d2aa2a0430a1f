// The embroidery script commands in a real executer: the waits for a hoop status (its time-outs
// on the stepped tick, and a status that another script sends), the relative move from the
// last status, the module's hoop interface (installed once) and the commands that need it, and
// LoadDesign end to end on a temporary memory card: the device, the folders, the entry (the
// first match only), the bus message whose reader yields the file's bytes, its failure traces,
// and a command destroyed while the device still has to answer.
#include "commands/CommandTesting.h"

#include <filesystem>

#include "interfaces/EBYI/EmbroideryCommands.h"
#include "interfaces/EBYI/IEbyHoop.h"
#include "interfaces/EBYI/TraceChannel.h"
#include "messaging/MSB/CMsgBusMGR.h"
#include "messaging/MSBI/CMsgEbyLoadStitchData.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "persistence/FSAI/IReader.h"
#include "persistence/PCC/CCatalogNode.h"
#include "persistence/SDD/CDeviceMGR.h"
#include "persistence/SDDI/IDeviceMGR.h"
#include "persistence/SDDWin32/CWin32FsDevice.h"
#include "support/FileAccessTesting.h"
#include "system/SYM/CSystemMGR.h"

using namespace command_testing;

namespace {

using EBYI::CMsgEBYHoopStatus;

// The command sends a hoop status with this position. The tests use it to set the last known
// position and to wake commands of another script that wait for a status.
std::string clearStatus(int x, int y)
{
    return element("CCmdEBYClearHoopStatus", attribute("PositionX", std::to_string(x)) + attribute("PositionY", std::to_string(y)));
}

// The moves sent, kept by a receiver made on the script thread.
class CMoves : public EBYI::CMsgEBYMoveHoopToPosition::CMsgEBYMoveHoopToPositionReceiver {
public:
    void receive(const EBYI::CMsgEBYMoveHoopToPosition& move) override
    {
        // Moves arrive on the script thread while the test reads them from its own, so both sides
        // take the lock and moves() hands out a copy.
        std::lock_guard lock(m_lock);
        m_moves.push_back(std::to_string(move.getPositionX()) + "," + std::to_string(move.getPositionY()));
    }
    std::vector<std::string> moves()
    {
        std::lock_guard lock(m_lock);
        return m_moves;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_moves;
};

class CDefinedPositions : public EBYI::CMsgEBYMoveToDefinedPosition::CMsgEBYMoveToDefinedPositionReceiver {
public:
    void receive(const EBYI::CMsgEBYMoveToDefinedPosition&) override { ++count; }
    std::atomic<int> count{0};
};

// Position n answers n and 10 * n, so a swapped axis or a wrong position shows in the number.
// There is no position 3, and the current 7 and 70 belong to none of the positions.
class CHoopWithPositions : public EBYI::IEbyHoop {
public:
    explicit CHoopWithPositions(bool available) : m_available(available) {}
    std::int32_t getPosition5X() override { return 5; }
    std::int32_t getPosition5Y() override { return 50; }
    std::int32_t getPosition1X() override { return 1; }
    std::int32_t getPosition1Y() override { return 10; }
    std::int32_t getPosition2X() override { return 2; }
    std::int32_t getPosition2Y() override { return 20; }
    std::int32_t getPosition4X() override { return 4; }
    std::int32_t getPosition4Y() override { return 40; }
    bool arePositionsAvailable() override { return m_available; }
    std::int32_t getCurrentX() override { return 7; }
    std::int32_t getCurrentY() override { return 70; }

private:
    bool m_available;
};

class EmbroideryCommandsTest : public CommandTest {
protected:
    void TearDown() override
    {
        // The hoop is one instance for the whole process, and installing a second one dies.
        // Deleting is allowed when none is installed, so tests without a hoop need no special
        // case.
        EBYI::IEbyHoop::deleteInstance();
        CommandTest::TearDown();
    }
    // Starts the script; the executer deletes itself when done.
    void begin(const std::string& text, RecordingClient& client)
    {
        bool good = false;
        CMDI::CCmdExecuter* executer = loaded(text, &good);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(good) << text;
        onScriptThread([&] { executer->execute(&client, true); });
        settle();
    }
    void sendStatus(std::int32_t movingStatus)
    {
        // Just the moving status varies. The position sent is 0,0, and that becomes the last known
        // one for a relative move that follows.
        onScriptThread([&] { CMsgEBYHoopStatus::CMsgEBYHoopStatusSender().send(5, movingStatus, 0, 0, true, true); });
        settle();
    }
};

}  // namespace

TEST(EbyHoopTest, TheHoopIsInstalledOnceAndDeletedBackToNone)
{
    EXPECT_EQ(EBYI::IEbyHoop::getInstance(), nullptr);
    EBYI::IEbyHoop::deleteInstance();
    // A death test runs its statement in a child process, so the instance seen by this test is
    // untouched, here and in the second one below.
    EXPECT_DEATH(EBYI::IEbyHoop::setInstance(nullptr), "iebyhoop");
    auto* hoop = new CHoopWithPositions(true);
    EBYI::IEbyHoop::setInstance(hoop);
    EXPECT_EQ(EBYI::IEbyHoop::getInstance(), hoop);
    EXPECT_DEATH(EBYI::IEbyHoop::setInstance(new CHoopWithPositions(true)), "iebyhoop");
    EBYI::IEbyHoop::deleteInstance();
    EXPECT_EQ(EBYI::IEbyHoop::getInstance(), nullptr);
    // After a deletion the place is free again and a new hoop may be installed.
    EBYI::IEbyHoop::setInstance(new CHoopWithPositions(true));
    EBYI::IEbyHoop::deleteInstance();
}

TEST_F(EmbroideryCommandsTest, DetectHoopFailsAfterItsWaitUnlessAStatusComesMeanwhile)
{
    RecordingClient alone;
    // The limit of 400 ticks lies well above the expected 250, so the end comes from the command's
    // own wait and not from the loop giving up.
    const int ticks = run(script({element("CCmdEBYDetectHoop")}), alone, 400);
    EXPECT_EQ(alone.heard(), "F");
    EXPECT_GE(ticks, 249);
    EXPECT_LE(ticks, 252);

    RecordingClient detecting;
    begin(script({element("CCmdEBYDetectHoop")}), detecting);
    // This stays short of the wait, so the command must still be open when the second script sends
    // its status.
    step(100);
    EXPECT_EQ(detecting.heard(), "");
    RecordingClient clearing;
    run(script({clearStatus(0, 0)}), clearing);
    EXPECT_EQ(clearing.heard(), "S");
    // The status has to reach the waiting command of the other executer before its client is
    // asked.
    settle();
    EXPECT_EQ(detecting.heard(), "S");

    RecordingClient calibrating;
    // The calibration waits about four times as long as the detection, hence the higher tick
    // limit.
    EXPECT_GE(run(script({element("CCmdEBYCalibrateModule")}), calibrating, 1100), 999);
    EXPECT_EQ(calibrating.heard(), "F");
}

TEST_F(EmbroideryCommandsTest, MoveModuleRelativeMovesFromTheLastStatusAndWaitsForTheNext)
{
    CMoves* moves = nullptr;
    // The receiver is made on the script thread and is deleted there at the end.
    onScriptThread([&] { moves = new CMoves; });
    RecordingClient client;
    begin(script({clearStatus(100, 200),
                  element("CCmdEBYMoveModuleRelative", attribute("OffsetX", "5") + attribute("OffsetY", "-10"))}),
          client);
    // The target is the last position plus the offsets: 100 + 5 and 200 - 10. The status that
    // supplied the position does not end the command; it waits for one that comes after the move.
    EXPECT_EQ(moves->moves(), std::vector<std::string>{"105,190"});
    EXPECT_EQ(client.heard(), "");
    sendStatus(0);
    EXPECT_EQ(client.heard(), "S");

    RecordingClient unanswered;
    // The status sent above has moved the last position to 0,0, so the offsets 1 and 1 give "1,1".
    // The move goes out although nobody answers, and the command then fails on its wait.
    EXPECT_GE(run(script({element("CCmdEBYMoveModuleRelative", attribute("OffsetX", "1") + attribute("OffsetY", "1"))}),
                  unanswered, 400),
              249);
    EXPECT_EQ(unanswered.heard(), "F");
    EXPECT_EQ(moves->moves(), (std::vector<std::string>{"105,190", "1,1"}));
    onScriptThread([&] { delete moves; });
}

TEST_F(EmbroideryCommandsTest, MoveHoopToDefinedPositionFailsWithoutAHoopAndOtherwiseFollowsTheStatus)
{
    CDefinedPositions* orders = nullptr;
    onScriptThread([&] { orders = new CDefinedPositions; });
    const std::string move = script({element("CCmdEBYMoveHoopToDefinedPosition", attribute("PositionId", "4"))});
    RecordingClient noHoop;
    // Without a hoop the command fails at once: there is no order to the module and no wait, just
    // a trace.
    EXPECT_LE(run(move, noHoop), 1);
    EXPECT_EQ(noHoop.heard(), "F");
    EXPECT_EQ(orders->count.load(), 0);
    EXPECT_FALSE(lines.texts("EBYI").empty());

    // The interface takes over the hoop; TearDown deletes it through deleteInstance().
    EBYI::IEbyHoop::setInstance(new CHoopWithPositions(true));
    // A moving status of 0 or 1 ends the command well, 2 fails it.
    for (const auto& [status, outcome] : {std::pair{0, "S"}, std::pair{2, "F"}, std::pair{1, "S"}}) {
        RecordingClient client;
        begin(move, client);
        step(300);
        EXPECT_EQ(client.heard(), "") << "MoveTimeoutMs 0 waits without limit";
        sendStatus(status);
        EXPECT_EQ(client.heard(), outcome) << status;
    }
    // Three orders for three runs also shows that the run without a hoop sent none. The limited
    // run below comes after this count.
    EXPECT_EQ(orders->count.load(), 3);
    RecordingClient limited;
    // With a limit of 100 ms the command fails by itself, after at least 9 ticks.
    EXPECT_GE(run(script({element("CCmdEBYMoveHoopToDefinedPosition", attribute("PositionId", "1") + attribute("MoveTimeoutMs", "100"))}),
                  limited),
              9);
    EXPECT_EQ(limited.heard(), "F");
    onScriptThread([&] { delete orders; });
}

TEST_F(EmbroideryCommandsTest, GetHoopPositionWritesTheHoopsPairOrZeroes)
{
    const auto get = [](int cmdId) {
        return script({element("CCmdEBYGetHoopPosition", attribute("CmdId", std::to_string(cmdId)) + attribute("PositionX", text("X")) +
                                                             attribute("PositionY", text("Y")))});
    };
    RecordingClient noHoop;
    // runKept() leaves the executer alive so that its variables can be read after the script; the
    // test then deletes it on the script thread.
    CMDI::CCmdExecuter* without = runKept(get(1), noHoop);
    EXPECT_EQ(noHoop.heard(), "F");
    // Without a hoop the variables are not written at all, whereas the failures with a hoop
    // installed leave zeroes in them.
    EXPECT_TRUE(std::isnan(variable(without, "X")));
    onScriptThread([&] { delete without; });

    EBYI::IEbyHoop::setInstance(new CHoopWithPositions(true));
    const struct {
        int cmdId;
        const char* outcome;
        double x, y;
    } cases[] = {{1, "S", 1, 10}, {2, "S", 2, 20}, {4, "S", 4, 40}, {5, "S", 5, 50}, {6, "S", 0, 0}, {3, "F", 0, 0}, {9, "F", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmdId);
        RecordingClient client;
        CMDI::CCmdExecuter* executer = runKept(get(c.cmdId), client);
        EXPECT_EQ(client.heard(), c.outcome);
        EXPECT_EQ(variable(executer, "X"), c.x);
        EXPECT_EQ(variable(executer, "Y"), c.y);
        onScriptThread([&] { delete executer; });
    }
    // The first hoop has to go before the next is installed, since setInstance() dies on an
    // occupied place.
    EBYI::IEbyHoop::deleteInstance();
    EBYI::IEbyHoop::setInstance(new CHoopWithPositions(false));
    RecordingClient unavailable;
    CMDI::CCmdExecuter* executer = runKept(get(1), unavailable);
    EXPECT_EQ(unavailable.heard(), "F");
    EXPECT_EQ(variable(executer, "X"), 0);
    onScriptThread([&] { delete executer; });
}

namespace {

// The designs handed to the embroidery screens: the bytes of each reader and the entry name.
class CDesignLoads : public MSBI::CMsgHandler {
public:
    std::string getName() const override { return "EBYTest"; }
    void onMsgEbyLoadStitchData(const MSBI::CMsgEbyLoadStitchData& load) override
    {
        std::string bytes;
        char buffer[64];
        while (true) {
            // The reader is emptied in pieces of up to 64 bytes until it returns 0 or less. The
            // pieces are appended by length, because a design may contain zero bytes.
            const std::int32_t n = load.getReader()->read(buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        // The lock is taken after the reading, so a slow reader does not hold up loads().
        std::lock_guard lock(m_lock);
        m_loads.push_back(load.getEntry()->getName() + ":" + bytes);
    }
    std::vector<std::string> loads()
    {
        std::lock_guard lock(m_lock);
        return m_loads;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_loads;
};

// The memory card's devices on the data root and the bus with a handler of designs.
class LoadDesignTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        EBYI::traceChannel().setLevel(TCSI::Level::Info);
        // The device manager, the system manager and the bus are in place before OXF::start(), and
        // the thread below runs the system on top of them.
        SDDI::IDeviceMGR::setInstance(new SDD::CDeviceMGR);
        SYM::CSystemMGR::create();
        m_bus = new MSB::CMsgBusMGR;
        m_bus->registerWithThreadMgr();
        MSBI::IMsgBusMGR::setInstance(m_bus);
        OXF::start(true, 0);
        // runUntilTerminated() does not return before the end, so it gets a thread of its own;
        // m_ended tells TearDown that it has returned.
        m_entry = std::thread([this] {
            SYM::CSystemMGR::runUntilTerminated();
            m_ended = true;
        });
        // This trace is the sign that the system is running; the handler subscribes after it.
        ASSERT_TRUE(lines.waitFor("SYM", "!!!!! No Modemaster set !!!!!"));
        designs.setAccepting(MSBI::kMsgEbyLoadStitchData, true);
        ASSERT_TRUE(designs.subscribe(1));
    }
    void TearDown() override
    {
        // The handler leaves the bus before the system is asked to end.
        designs.unsubscribe();
        SYM::CSystemMGR::requestTermination();
        // The shutdown is stepped from this thread, so a bare join() would block the ticks it may
        // be waiting for. The join comes once the thread has reported its end.
        EXPECT_TRUE(testing_support::eventually([&] {
            step(10);
            return m_ended.load();
        }));
        m_entry.join();
        // The devices are destroyed while their manager still exists.
        SDDWin32::CWin32FsDevice::destroyDevices();
        SDDI::IDeviceMGR::deleteInstance();
        EBYI::traceChannel().resetLevel();
        CommandTest::TearDown();
    }
    // Runs LoadDesign on the path; its outcome once every answer came.
    std::string load(const std::string& path)
    {
        RecordingClient client;
        begin(script({element("CCmdEBYLoadDesign", attribute("Path", text(path)))}), client);
        // The answers come from the device manager's thread and not from ticks, so the script
        // thread is settled again and again until the client has heard the outcome.
        EXPECT_TRUE(testing_support::eventually([&] {
            settle();
            return !client.heard().empty();
        })) << path;
        return client.heard();
    }
    void begin(const std::string& text, RecordingClient& client)
    {
        bool good = false;
        CMDI::CCmdExecuter* executer = loaded(text, &good);
        ASSERT_TRUE(good) << text;
        // Unlike the other begin(), this one does not settle; load() does so while it polls.
        onScriptThread([&] { executer->execute(&client, true); });
    }
    std::vector<std::string> traced()
    {
        // Reading also clears, so a second call returns what was traced since the first.
        std::vector<std::string> texts = lines.texts("EBYI");
        lines.clear();
        return texts;
    }
    std::vector<std::string> awaitLoads(std::size_t count)
    {
        // The list is never emptied and the message may arrive after the command's "S", so count
        // is the total expected since the start of the test.
        EXPECT_TRUE(testing_support::eventually([&] { return designs.loads().size() >= count; }));
        return designs.loads();
    }

    CDesignLoads designs;

private:
    MSB::CMsgBusMGR* m_bus = nullptr;
    std::thread m_entry;
    std::atomic<bool> m_ended{false};
};

}  // namespace

TEST_F(LoadDesignTest, ADesignInNestedFoldersReachesTheScreensWithItsBytes)
{
    std::filesystem::create_directories(root / "EBY_PC_CARD/a/b");
    // The length is given because the second byte is zero and would end a plain C string: 3 bytes
    // and the 8 letters of "stitches" make 11.
    testing_support::writeFile(root / "EBY_PC_CARD/a/b/Design.EXP", std::string("\x01\x00\xFFstitches", 11));
    testing_support::writeFile(root / "EBY_PC_CARD/a/b/other.exp", "other");
    testing_support::writeFile(root / "EBY_PC_CARD/top.dst", "top");
    SDDWin32::CWin32FsDevice::createDevices();
    lines.clear();

    EXPECT_EQ(load("EBY_PC_CARD/a/b/design.exp"), "S");
    EXPECT_EQ(awaitLoads(1), std::vector<std::string>{"Design.EXP:" + std::string("\x01\x00\xFFstitches", 11)});
    // The path is split at the first and the last slash into device, folders and entry. The entry
    // is traced in capitals, which is how design.exp finds Design.EXP; the file's own name is what
    // gets reported and sent.
    EXPECT_EQ(traced(), (std::vector<std::string>{"CCmdLoadEbyData::execute: <EBY_PC_CARD> <a/b> <DESIGN.EXP>",
                                                  "CCmdLoadFile: found device <EBY_PC_CARD>",
                                                  "CCmdLoadEbyData::visitEntry: loading <Design.EXP>"}));
    EXPECT_EQ(load("EBY_PC_CARD/TOP.DST"), "S");
    const std::vector<std::string> both = awaitLoads(2);
    // Without the second load, back() would give the first design, so the size is asserted before
    // it.
    ASSERT_GE(both.size(), 2u);
    EXPECT_EQ(both.back(), "top.dst:top");
}

TEST_F(LoadDesignTest, EachFailureIsTracedAndFailsTheCommand)
{
    std::filesystem::create_directories(root / "EBY_PC_CARD/a");
    testing_support::writeFile(root / "EBY_PC_CARD/a/b.exp", "b");
    SDDWin32::CWin32FsDevice::createDevices();
    // The cases fail one stage later each: no slash, no such device, a file where a folder is
    // needed, a missing folder, a missing file.
    const struct {
        const char* path;
        const char* warning;
    } cases[] = {
        {"EBY_PC_CARD", "CCmdLoadEbyData::onExecute: no deviceName found <EBY_PC_CARD> (no / character found)"},
        {"NO_CARD/x.exp", "CCmdLoadEbyData::deviceNotificationReceiveDevice: device is null!"},
        {"EBY_PC_CARD/a/b.exp/c.exp", "CCmdLoadEbyData::visitFolder: folder not found <b.exp>"},
        {"EBY_PC_CARD/z/c.exp", "CCmdLoadEbyData::visitFolder: folder not found <z>"},
        {"EBY_PC_CARD/a/c.exp", "CCmdLoadEbyData::visitFolder: file not found <C.EXP>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        lines.clear();
        EXPECT_EQ(load(c.path), "F");
        const std::vector<std::string> texts = traced();
        ASSERT_FALSE(texts.empty());
        // Just the last line is compared, as traces of the stages that went well come before the
        // warning.
        EXPECT_EQ(texts.back(), c.warning);
    }
    EXPECT_TRUE(designs.loads().empty());
}

TEST_F(LoadDesignTest, OnlyTheFirstOfTwoMatchingEntriesIsOpened)
{
    std::filesystem::create_directories(root / "EBY_PC_CARD");
    // The two names differ in case alone, so both match the path. Which of them is opened is left
    // open; the test counts the loads and the loading traces.
    testing_support::writeFile(root / "EBY_PC_CARD/twin.exp", "lower");
    testing_support::writeFile(root / "EBY_PC_CARD/TWIN.EXP", "upper");
    SDDWin32::CWin32FsDevice::createDevices();
    EXPECT_EQ(load("EBY_PC_CARD/Twin.exp"), "S");
    // This gives a second load the chance to show up before the designs are counted.
    settle();
    const std::vector<std::string> loads = awaitLoads(1);
    EXPECT_EQ(loads.size(), 1u);
    std::size_t loading = 0;
    for (const std::string& text : lines.texts("EBYI")) loading += text.starts_with("CCmdLoadEbyData::visitEntry: loading <");
    EXPECT_EQ(loading, 1u);
}

TEST_F(LoadDesignTest, ACommandDestroyedWhileTheDeviceStillHasToAnswerIsLeftAlone)
{
    std::filesystem::create_directories(root / "EBY_PC_CARD");
    testing_support::writeFile(root / "EBY_PC_CARD/late.exp", "late");
    SDDWin32::CWin32FsDevice::createDevices();
    // This runs actions on the device manager's own thread, which lets the test hold up its
    // answer.
    auto& storage = make<thread_manager_testing::OnThread>(SDDI::IDeviceMGR::getInstance()->getManagerThread());
    // The device manager's thread waits until the command is gone.
    std::mutex lock;
    std::condition_variable changed;
    bool blocked = false;
    bool released = false;
    // run() returns when its action is done, and this action waits for the test, so it needs a
    // separate thread.
    std::thread blocker([&] {
        storage.run([&] {
            std::unique_lock held(lock);
            blocked = true;
            changed.notify_all();
            // The wait gives up the lock, so the test can take it to see blocked and later to set
            // released.
            changed.wait(held, [&] { return released; });
        });
    });
    {
        std::unique_lock held(lock);
        ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(10), [&] { return blocked; }));
    }
    RecordingClient client;
    CMDI::CCmdExecuter* executer = loaded(script({element("CCmdEBYLoadDesign", attribute("Path", text("EBY_PC_CARD/late.exp")))}));
    // The false keeps the executer from deleting itself; the test deletes it while the answer is
    // outstanding.
    onScriptThread([&] { executer->execute(&client, false); });
    // The trace of execute shows that the command has started before the executer is deleted.
    EXPECT_TRUE(testing_support::eventually([&] {
        settle();
        return !lines.texts("EBYI").empty();
    }));
    onScriptThread([&] { delete executer; });
    {
        std::lock_guard held(lock);
        released = true;
    }
    changed.notify_all();
    blocker.join();
    // The empty action runs on the manager's thread after the blocking one has ended; the settle()
    // that follows lets the script thread take what came from there.
    ASSERT_TRUE(storage.run([] {}));
    settle();
    // The execute line stands alone: a late answer that still reached the command would have added
    // a "found device" trace.
    EXPECT_EQ(lines.texts("EBYI"), std::vector<std::string>{"CCmdLoadEbyData::execute: <EBY_PC_CARD> <> <LATE.EXP>"});
    EXPECT_TRUE(designs.loads().empty());
    EXPECT_EQ(client.heard(), "");
}
