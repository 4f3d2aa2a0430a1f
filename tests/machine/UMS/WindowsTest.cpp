// The encoder windows on a walking encoder of 144 positions: edges in both directions,
// wrapped, single-position and whole-revolution windows, triggers, registration before and
// after synchronisation, window times and maximum speeds, unknown names, callback lists that
// change while they are told, and the way through the window registry's messages.
#include <gtest/gtest.h>

#include <utility>

#include "UmsTesting.h"
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "interfaces/UMSI/IWindowData.h"
#include "interfaces/WindowTesting.h"
#include "machine/UMS/CEncoder2Window.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CSpeedMeasuring.h"

using namespace ums_testing;

namespace {

class WindowsTest : public FakePointsTest {
protected:
    std::string windowText() override
    {
        return windowConfiguration(144, {{"MMP_SpeedMeasuring", 0, 3},
                                         {"T_Seventy", 70, 70, true},
                                         {"W_One", 10, 10},
                                         {"W_Same", 140, 141},
                                         {"W_Whole", 5, 4},
                                         {"W_Wrap", 140, 3},
                                         {"UMS_ExceptionStop", 0, 11}});
    }
    void start()
    {
        const Steps steps = startUms();
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
    }
    UMS::CManager2Encoder& window(const std::string& name) { return *windows().getWindow(name); }
    void watch(WindowRecorder& recorder, const std::string& name, bool add = true, bool notifyNow = false)
    {
        onUms([&] {
            recorder.setManager(&windows());
            recorder.registerWindow(name, add, notifyNow);
        });
    }
    // Turns the shaft from this thread; the edges are then taken on the UMS thread.
    void turn(std::int32_t counts)
    {
        speed.value = 100;
        forward.value = counts > 0 ? 1 : 0;
        position.turnBy(counts);
        settle();
        speed.value = 0;
    }
};

}  // namespace

TEST_F(WindowsTest, WindowsChangeStateAtTheirTwoEdgesInBothDirections)
{
    struct Case {
        const char* window;
        std::int32_t from;
        std::vector<std::int32_t> turns;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        // [140, 3] holds 140 to 143 and 0 to 3.
        {"W_Wrap", 0, {10, 130, 8, -1, -8},
         {"W_Wrap out 1", "W_Wrap in 1", "W_Wrap out 1", "W_Wrap in -1", "W_Wrap out -1"}},
        // [10, 10] is entered at edge 10 and left at edge 11.
        {"W_One", 5, {5, 1, -1, -1}, {"W_One in 1", "W_One out 1", "W_One in -1", "W_One out -1"}},
        // A trigger reports every crossing of its edge, in either direction.
        {"T_Seventy", 60, {20, -20, 5}, {"T_Seventy in 1", "T_Seventy in -1"}},
    };
    start();
    for (const Case& c : cases) {
        position.moveTo(c.from);
        WindowRecorder recorder;
        watch(recorder, c.window);
        for (std::int32_t counts : c.turns) turn(counts);
        onUms([&] {
            EXPECT_EQ(recorder.take(), c.seen) << c.window;
            recorder.registerWindow(c.window, false, false);
        });
    }
    // Without callbacks no window holds a mark but the speed measuring's (edges 0 and 4).
    EXPECT_EQ(position.marks(), (std::vector<std::int32_t>{0, 3, 4, 143}));
}

TEST_F(WindowsTest, AWholeRevolutionWindowHoldsNoEdgesAndIsAlwaysInWindow)
{
    start();
    WindowRecorder recorder;
    watch(recorder, "W_Whole", true, true);
    turn(100);
    onUms([&] {
        EXPECT_EQ(recorder.take(), std::vector<std::string>{"W_Whole in 0"});
        EXPECT_TRUE(window("W_Whole").isInWindow());
        recorder.registerWindow("W_Whole", false, false);
    });
    EXPECT_EQ(position.marks(), (std::vector<std::int32_t>{0, 3, 4, 143}));
}

TEST_F(WindowsTest, NothingIsReportedBeforeTheShaftIsSynchronised)
{
    position.syncAtOnce = false;
    position.position = 141;
    start();
    WindowRecorder first;
    WindowRecorder second;
    watch(first, "W_Wrap", true, true);
    turn(10);
    onUms([&] { EXPECT_TRUE(first.take().empty()); });
    // The synchronisation evaluates the active windows at the position.
    position.sync();
    settle();
    onUms([&] { EXPECT_EQ(first.take(), std::vector<std::string>{"W_Wrap out 1"}); });
    // From then on a registration with an immediate notification tells every callback, and a
    // callback registered twice is told twice.
    turn(-10);
    watch(second, "W_Wrap", true, true);
    watch(second, "W_Wrap", true, false);
    onUms([&] {
        EXPECT_EQ(first.take(), (std::vector<std::string>{"W_Wrap in -1", "W_Wrap in 0"}));
        EXPECT_EQ(second.take(), std::vector<std::string>{"W_Wrap in 0"});
        second.registerWindow("W_Wrap", false, false);
    });
    turn(10);
    onUms([&] {
        EXPECT_EQ(first.take(), std::vector<std::string>{"W_Wrap out 1"});
        EXPECT_EQ(second.take(), std::vector<std::string>{"W_Wrap out 1"});
    });
}

TEST_F(WindowsTest, WindowTimesAndMaximumSpeedsFollowTheFormulas)
{
    using UMS::CManager2Encoder;
    EXPECT_EQ(CManager2Encoder::windowTimeUs(10, 144, 1000), 4160);
    EXPECT_EQ(CManager2Encoder::maxSpeedFor(10, 144, 4160), 1000);
    EXPECT_EQ(CManager2Encoder::windowTimeUs(10, 144, 0), 2147483647);
    EXPECT_EQ(CManager2Encoder::maxSpeedFor(10, 144, 9), 2147483647);
    // Speeds and times from a message that would wrap 32 bits: no division by zero, no wrap.
    EXPECT_EQ(CManager2Encoder::windowTimeUs(10, 512, 8388608), 0);
    EXPECT_EQ(CManager2Encoder::maxSpeedFor(10, 512, 8388608), 0);
    EXPECT_EQ(CManager2Encoder::maxSpeedFor(512, 1, 10), 2147483647);
    start();
    WindowRecorder recorder;
    onUms([&] {
        CManager2Encoder& wrap = window("W_Wrap");
        // Inactive: only UseBrake is taken.
        wrap.setMinWindowTime(5000, true, true);
        EXPECT_EQ(wrap.getMinTimeUs(), 0u);
        EXPECT_TRUE(wrap.getUseBrake());
        recorder.setManager(&windows());
        recorder.registerWindow("W_Wrap", true, false);
        struct Case {
            std::uint32_t time;
            bool absolute;
            std::uint32_t minTime;
            std::int32_t maxSpeed;
        };
        // A relative time gets the reaction time of 2300 us, unless it is 0.
        for (const Case& c : {Case{1000, false, 3300, 1010}, Case{0, false, 0, 2147483647}, Case{4160, true, 4160, 800}}) {
            wrap.setMinWindowTime(c.time, false, c.absolute);
            EXPECT_EQ(wrap.getMinTimeUs(), c.minTime) << c.time;
            EXPECT_EQ(wrap.getMaxSpeed(), c.maxSpeed) << c.time;
        }
        wrap.setMaxSpeed(0, false);
        EXPECT_EQ(wrap.getMinTimeUs(), 2147483647u);
        EXPECT_EQ(wrap.getMaxSpeed(), 0);
        recorder.registerWindow("W_Wrap", false, false);
    });
}

TEST_F(WindowsTest, AnUnknownWindowNameIsAnErrorAndChangesNothing)
{
    start();
    lines.clear();
    WindowRecorder recorder;
    onUms([&] {
        recorder.setManager(&windows());
        EXPECT_EQ(recorder.registerWindow("NOPE", true, true), nullptr);
        recorder.setMaxSpeed("NOPE", 100, false);
    });
    std::int16_t from = 0;
    std::int16_t to = 0;
    EXPECT_FALSE(UMSI::IWindowData::queryWindowLimits("NOPE", from, to));
    EXPECT_TRUE(UMSI::IWindowData::queryWindowLimits("W_Wrap", from, to));
    EXPECT_EQ(std::make_pair(from, to), std::make_pair(std::int16_t(140), std::int16_t(3)));
    EXPECT_EQ(UMSI::IWindowData::queryWindowSize("W_Wrap"), 8);
    EXPECT_EQ(linesOf("UMS", "Unknown Window: NOPE").size(), 3u);
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(WindowsTest, CallbacksMayComeAndGoWhileAWindowIsTold)
{
    start();
    WindowRecorder first;
    WindowRecorder* second = new WindowRecorder;
    WindowRecorder third;
    WindowRecorder same;
    // The first removes and deletes the second and adds the third; the last callback of
    // "W_Wrap" leaves its edge node while the node is telling its windows.
    int told = 0;
    first.onSeen = [&] {
        if (++told == 1) {
            delete second;
            second = nullptr;
            third.setManager(&windows());
            third.registerWindow("W_Wrap", true, false);
        } else {
            first.registerWindow("W_Wrap", false, false);
        }
    };
    third.onSeen = [&] { third.registerWindow("W_Wrap", false, false); };
    watch(first, "W_Wrap");
    watch(*second, "W_Wrap");
    watch(same, "W_Same");
    turn(10);
    onUms([&] {
        EXPECT_EQ(first.take(), std::vector<std::string>{"W_Wrap out 1"});
        EXPECT_TRUE(third.take().empty());
    });
    turn(130);
    onUms([&] {
        EXPECT_EQ(first.take(), std::vector<std::string>{"W_Wrap in 1"});
        EXPECT_EQ(third.take(), std::vector<std::string>{"W_Wrap in 1"});
        EXPECT_EQ(same.take(), std::vector<std::string>{"W_Same in 1"});
        EXPECT_FALSE(window("W_Wrap").isActive());
        same.registerWindow("W_Same", false, false);
    });
}

// A node's edge event is reused: an edge stamped again while the node still tells its windows
// of the last one (a late consumer on a busy host) gives no negative queue delay.
TEST_F(WindowsTest, AnEdgeStampedAgainWhileItIsToldGivesNoNegativeQueueDelay)
{
    start();
    WindowRecorder recorder;
    bool restamped = false;
    recorder.onSeen = [&] {
        if (!std::exchange(restamped, true)) windows().getPositionNode(10)->sendEvent(true);
    };
    watch(recorder, "W_One");
    turn(12);
    onUms([&] {
        EXPECT_TRUE(restamped);
        recorder.registerWindow("W_One", false, false);
    });
    for (const std::string& line : linesOf("UMS")) EXPECT_EQ(line.find("Fehler bei der Berechnung"), std::string::npos) << line;
}

// A window registered while the edge into it still waits in the queue reads the position inside
// already: that edge is no second entry. An edge stamped after the registration that finds the
// window entered is one, and is said.
TEST_F(WindowsTest, OnlyAnEdgeAfterTheRegistrationCountsAsASecondEntry)
{
    struct Case {
        const char* what;
        bool edgeFirst;
        std::size_t said;
    };
    const Case cases[] = {{"edge queued before the registration", true, 0}, {"edge after the registration", false, 1}};
    start();
    WindowRecorder first;
    watch(first, "W_One");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        position.moveTo(5);
        settle();
        WindowRecorder late;
        onUms([&] {
            position.position = 10;
            if (c.edgeFirst) windows().getPositionNode(10)->sendEvent(true);
            late.setManager(&windows());
            late.registerWindow("W_One", true, true);
        });
        if (!c.edgeFirst) windows().getPositionNode(10)->sendEvent(true);
        settle();
        std::size_t said = 0;
        for (const std::string& line : linesOf("UMS")) said += line.find("zweimal Inwindow! ") != std::string::npos;
        EXPECT_EQ(said, c.said);
        lines.clear();
        onUms([&] { late.registerWindow("W_One", false, false); });
    }
    onUms([&] { first.registerWindow("W_One", false, false); });
}

TEST_F(WindowsTest, TheWindowRegistryFollowsAWindowThroughTheDrive)
{
    start();
    window_testing::Journal journal;
    auto& watcher = makeOn<window_testing::WindowWatcher>(tst, &journal);
    // The first watcher of a window gets its state as soon as the drive follows it.
    tst.run([&] { watcher.registerWindow("W_Wrap", 0); });
    settle();
    tst.flush();
    EXPECT_EQ(journal.take(), std::vector<std::string>{"W_Wrap in"});
    turn(10);
    turn(130);
    tst.flush();
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"W_Wrap out", "W_Wrap in"}));
    // The last one to leave lets the drive drop the window and its edges.
    tst.run([&] { watcher.unregisterWindow("W_Wrap"); });
    settle();
    onUms([&] { EXPECT_FALSE(window("W_Wrap").isActive()); });
    EXPECT_EQ(position.marks(), (std::vector<std::int32_t>{0, 3, 4, 143}));
}

TEST_F(WindowsTest, ALossOfSynchronisationBlocksTheDriveAndReportsItem49)
{
    start();
    exceptions();
    lines.clear();
    position.loseSync();
    settle();
    ASSERT_TRUE(exceptions().waitFor(1));
    EXPECT_EQ(exceptionTexts(), std::vector<std::string>{"28 Sync Error"});
    EXPECT_EQ(linesOf("UMS", "Main Motor Blocked: Sync Error").size(), 1u);
    EXPECT_EQ(linesOf("UMS", "Sync Lost on Edge 0 Direction 1").size(), 1u);
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(49));
}

TEST_F(WindowsTest, ConfigurationErrorsAreLeftOutAndFailTheStartSteps)
{
    struct Case {
        std::string text;
        bool configured;
        int initialized;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {windowConfiguration(144, {{"MMP_SpeedMeasuring", 0, 3}, {"UMS_ExceptionStop", 0, 11}, {"W_Out", 10, 144}}), false, 1,
         {"The window W_Out (10 to 144) lies outside the encoder's 144 positions and is left out"}},
        {windowConfiguration(720, {{"MMP_SpeedMeasuring", 0, 3}, {"UMS_ExceptionStop", 0, 11}}), false, -1,
         {"UMS_WindowEncoderManager: EncoderSize 720 lies outside 1 to 715",
          "UMS_WindowEncoderManager: EncoderSize 720 differs from the 144 positions of IO_MachinePosition",
          "Unknown Window: UMS_ExceptionStop", "No window UMS_ExceptionStop: no exception stop",
          "The window MMP_SpeedMeasuring is not defined: the shaft speed is not measured"}},
        {windowConfiguration(144, {{"W_Wrap", 140, 3}}), true, -1,
         {"Unknown Window: UMS_ExceptionStop", "No window UMS_ExceptionStop: no exception stop",
          "Unknown Window: MMP_SpeedMeasuring", "The window MMP_SpeedMeasuring is not defined: the shaft speed is not measured"}},
    };
    for (const Case& c : cases) {
        testing_support::writeFile(root / "UMS_WindowEncoderManager1.xml", c.text);
        lines.clear();
        const Steps steps = startUms();
        EXPECT_EQ(steps.configured, c.configured) << c.errors.front();
        EXPECT_EQ(steps.initialized, c.initialized) << c.errors.front();
        std::vector<std::string> errors;
        for (const auto& line : lines.lines()) {
            if (line.level == TCSI::Level::Error) errors.push_back(line.text);
        }
        EXPECT_EQ(errors, c.errors);
        stopUms();
    }
}
