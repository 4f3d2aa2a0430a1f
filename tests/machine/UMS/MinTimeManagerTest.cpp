// The minimum-time manager of the drive on its own windows, on the stepped tick: the wait of a
// start check (the longest minimum time of the windows the shaft stands in, rounded up to
// whole milliseconds), a wait that a window extends meanwhile, the speed limit of the active
// windows, and the end of a check by its wait, by a cancel or not at all by a second start.
#include <gtest/gtest.h>

#include <array>

#include "UmsTesting.h"
#include "machine/UMS/CManager2Encoder.h"
#include "machine/UMS/CMinTimeManager.h"
#include "machine/UMS/CPositionController.h"

using namespace ums_testing;

namespace {

using Manager = UMS::CMinTimeManager;
// The index ties everything together: the bounds in windowText, the times in setMinTimes and the
// speeds in the limit test all follow this order, so a new window needs an entry in each.
constexpr std::array<const char*, 3> kTestWindows = {"MT_A", "MT_B", "MT_C"};

// Starts the UMS with three extra windows and steers the manager from outside, by the windows'
// times and speeds, the shaft position and the stepped time. Manager and windows are touched
// inside onUms, where no timer tick can come between the statements of one call.
class MinTimeManagerTest : public FakePointsTest {
protected:
    // The shipped windows and three of the test's: 60 to 80, 65 to 90 and 100 to 110.
    std::string windowText() override
    {
        std::string text = shipped("UMS_WindowEncoderManager1.xml");
        std::string own;
        // The first two overlap, so 70 lies in MT_A and MT_B, 85 in MT_B alone, 95 in none and 105
        // in MT_C; position 0 is outside all three.
        const std::uint32_t bounds[][2] = {{60, 80}, {65, 90}, {100, 110}};
        for (std::size_t i = 0; i < kTestWindows.size(); ++i) {
            own += "<e><Key>" + std::string(kTestWindows[i]) + "</Key>\r\n<Value v=\"UMS_Window2Encoder\">\r\n<Start>" +
                   std::to_string(bounds[i][0]) + " </Start>\r\n<Stop>" + std::to_string(bounds[i][1]) +
                   " </Stop>\r\n</Value>\r\n</e>\r\n";
        }
        // Inserting before the closing tag leaves the shipped entries as they are.
        const std::size_t end = text.find("</Windows>");
        EXPECT_NE(end, std::string::npos);
        text.insert(end, own);
        return text;
    }
    void SetUp() override
    {
        FakePointsTest::SetUp();
        const Steps steps = startUms();
        ASSERT_EQ(steps.initialized, 1);
        // Watched windows are active: they take minimum times and tell the manager.
        onUms([&] {
            m_watcher = std::make_unique<WindowRecorder>();
            m_watcher->setManager(&windows());
            for (const char* name : kTestWindows) m_watcher->registerWindow(name, true, false);
        });
    }
    void TearDown() override
    {
        // The watcher is null when SetUp stopped at its assertion, as TearDown still runs then.
        if (m_watcher) onUms([&] { m_watcher.reset(); });
        FakePointsTest::TearDown();
    }
    Manager& manager() { return *ums->getMinTimeManager(); }
    UMS::CManager2Encoder& window(std::size_t i) { return *windows().getWindow(kTestWindows[i]); }
    void setMinTimes(const std::array<std::uint32_t, 3>& timesUs)
    {
        onUms([&] {
            // Microseconds, while the manager's wait is in milliseconds. All three windows are
            // written each time, so a 0 clears what an earlier call left.
            for (std::size_t i = 0; i < timesUs.size(); ++i) window(i).setMinWindowTime(timesUs[i], true, true);
        });
    }
    void moveShaftTo(std::int32_t at)
    {
        onUms([&] { position.moveTo(at); });
    }
    std::uint32_t waitMs()
    {
        std::uint32_t ms = 0;
        onUms([&] { ms = manager().getWaitTimeMs(); });
        return ms;
    }
    bool isIn(Manager::State state)
    {
        bool in = false;
        onUms([&] { in = manager().isIn(state); });
        return in;
    }

private:
    std::unique_ptr<WindowRecorder> m_watcher;
};

}  // namespace

TEST_F(MinTimeManagerTest, AStartWaitsForTheLongestMinimumTimeOfTheWindowsTheShaftStandsInRoundedUp)
{
    struct Case {
        std::array<std::uint32_t, 3> timesUs;
        std::int32_t position;
        std::uint32_t waitMs;
    };
    // At 70 the longer of 2500 and 4001 us counts, and 4001 rounds up to 5 ms; the 9000 of MT_C
    // does not count there. 2999 and 3000 both give 3 ms, so a whole millisecond is not rounded
    // further.
    const Case cases[] = {
        {{2500, 4001, 0}, 70, 5},    {{3000, 0, 0}, 70, 3},       {{2999, 0, 0}, 70, 3},
        {{2500, 4001, 9000}, 70, 5}, {{2500, 4001, 0}, 85, 5},    {{2500, 1001, 0}, 85, 2},
        {{2500, 4001, 0}, 95, 0},    {{0, 0, 9000}, 105, 9},      {{0, 0, 0}, 70, 0},
    };
    for (const Case& c : cases) {
        moveShaftTo(0);
        setMinTimes(c.timesUs);
        moveShaftTo(c.position);
        onUms([&] {
            manager().wantStart();
            EXPECT_EQ(manager().getWaitTimeMs(), c.waitMs) << c.timesUs[0] << " " << c.timesUs[1] << " " << c.timesUs[2] << " at "
                                                          << c.position;
            // Ends the check before the next case, whose wantStart would otherwise be ignored as a
            // second start.
            manager().cancelStart();
        });
    }
}

TEST_F(MinTimeManagerTest, ANewMinimumTimeDuringTheWaitKeepsTheLongerOfWhatIsLeftAndTheNewTime)
{
    moveShaftTo(70);
    setMinTimes({100000, 0, 0});
    onUms([&] { manager().wantStart(); });
    ASSERT_EQ(waitMs(), 100u);
    advance(40ms);
    std::uint32_t elapsed = 0;
    onUms([&] {
        elapsed = manager().getElapsed();
        // With 40 ms elapsed, 60 of the 100 ms are left, more than the new 30 ms, so what is left
        // stays the wait. Elapsed time is read in the same call, so that both refer to the same
        // moment.
        window(1).setMinWindowTime(30000, true, true);
    });
    ASSERT_GT(elapsed, 0u);
    EXPECT_EQ(waitMs(), 100u - elapsed);
    onUms([&] {
        elapsed = manager().getElapsed();
        window(1).setMinWindowTime(80000, true, true);
    });
    EXPECT_EQ(waitMs(), 80u) << "only " << (100u - 2 * elapsed) << " left";
    advance(70ms);
    // The 80 ms count from the change: 110 ms after the start the check still waits, and 20 ms
    // later, 90 ms after the change, it is over.
    EXPECT_TRUE(isIn(Manager::kCheckWait));
    advance(20ms);
    EXPECT_TRUE(isIn(Manager::kWaitForStart));
}

TEST_F(MinTimeManagerTest, TheLimitIsTheSmallestMaximumSpeedButNeverBelowMinSpeed)
{
    struct Case {
        std::array<std::uint32_t, 3> speeds;  // 0: no limit of its own
        std::int32_t limit;
        bool useBrake;
        std::size_t tempStops;
    };
    // The brake flag is set for MT_B alone, so 300 by itself gives no braking and 120 does. A
    // speed of 50 is raised to 70 and leaves one temporary stop; exactly 70 leaves none.
    const Case cases[] = {
        {{0, 0, 0}, 2147483647, true, 0},
        {{300, 0, 0}, 300, false, 0},
        {{300, 120, 0}, 120, true, 0},
        {{300, 120, 50}, 70, true, 1},
        {{70, 0, 0}, 70, false, 0},
    };
    for (const Case& c : cases) {
        onUms([&] {
            for (std::size_t i = 0; i < c.speeds.size(); ++i) {
                // Limits outlast a case, so a window without one is reset through a minimum time
                // of 0; otherwise the last case would still find 120 and 50.
                if (c.speeds[i] == 0) window(i).setMinWindowTime(0, true, true);
                else window(i).setMaxSpeed(c.speeds[i], i == 1);
            }
            std::int32_t speed = 0;
            bool useBrake = true;
            manager().calcMaxSpeed(speed, useBrake);
            EXPECT_EQ(speed, c.limit) << c.speeds[0] << " " << c.speeds[1] << " " << c.speeds[2];
            EXPECT_EQ(useBrake, c.useBrake) << c.speeds[0] << " " << c.speeds[1] << " " << c.speeds[2];
            EXPECT_EQ(manager().getTempStops().size(), c.tempStops);
            EXPECT_LE(ums->getPositionController()->getWindowControlMaxSpeed(), c.limit) << "handed to the controller";
        });
    }
}

TEST_F(MinTimeManagerTest, ACheckEndsByItsWaitOrItsCancelAndASecondStartChangesNothing)
{
    moveShaftTo(70);
    setMinTimes({50000, 0, 0});
    onUms([&] { manager().wantStart(); });
    advance(20ms);
    setMinTimes({0, 0, 0});
    onUms([&] { manager().wantStart(); });
    // The wait is the length of the check, not a countdown: 20 ms in, it still reads 50. A second
    // start taken up now would have found only zero times.
    EXPECT_EQ(waitMs(), 50u) << "the second start is ignored";
    advance(40ms);
    EXPECT_TRUE(isIn(Manager::kWaitForStart)) << "the wait is over";
    setMinTimes({50000, 0, 0});
    onUms([&] { manager().wantStart(); });
    // Only 20 of the 50 ms pass, so the return to kWaitForStart comes from the cancel and not from
    // the wait.
    advance(20ms);
    onUms([&] { manager().cancelStart(); });
    EXPECT_TRUE(isIn(Manager::kWaitForStart));
}

TEST_F(MinTimeManagerTest, EachCheckCountsItsWaitFromItsOwnStart)
{
    moveShaftTo(70);
    setMinTimes({300000, 0, 0});
    onUms([&] { manager().wantStart(); });
    advance(310ms);
    ASSERT_TRUE(isIn(Manager::kWaitForStart)) << "the first check is over";
    setMinTimes({100000, 0, 0});
    onUms([&] { manager().wantStart(); });
    advance(10ms);
    // A shorter new time keeps what is left of this check's wait.
    onUms([&] { window(1).setMinWindowTime(30000, true, true); });
    // If the elapsed time still ran from the first start, about 320 ms would be taken from 100,
    // which wraps to a huge unsigned value.
    EXPECT_LE(waitMs(), 100u);
    advance(100ms);
    EXPECT_TRUE(isIn(Manager::kWaitForStart)) << "the start is taken after its wait, not refused at the check's timeout";
}

TEST_F(MinTimeManagerTest, ATemporaryStopHoldsTheShaftInItsWindowForTheWindowsMinimumTime)
{
    // 200 ms in a window of 21 of 144 positions: 40 rpm, below MinSpeed 70.
    const auto limit = [&] {
        std::int32_t speed = -1;
        onUms([&] { speed = ums->getPositionController()->getWindowControlMaxSpeed(); });
        return speed;
    };
    const auto stops = [&] {
        std::size_t count = 0;
        onUms([&] { count = manager().getTempStops().size(); });
        return count;
    };
    for (const std::int32_t createdAt : {0, 70}) {
        SCOPED_TRACE(createdAt == 0 ? "created outside the window" : "created in the window");
        setMinTimes({0, 0, 0});
        const std::int32_t normal = limit();
        // The normal limit must differ from 70, or a released stop could not be told from a
        // removed one.
        ASSERT_GT(normal, 70);
        moveShaftTo(createdAt);
        setMinTimes({200000, 0, 0});
        ASSERT_EQ(stops(), 1u);
        if (createdAt == 0) {
            EXPECT_EQ(limit(), 70) << "not held before the shaft reaches the window";
            moveShaftTo(70);
        }
        EXPECT_EQ(limit(), 0) << "held in the window";
        // 190 ms is just short of the 200 ms hold, and the next 20 ms pass its end.
        advance(190ms);
        EXPECT_EQ(limit(), 0);
        advance(20ms);
        EXPECT_EQ(limit(), 70) << "released after the window's minimum time";
        moveShaftTo(0);
        moveShaftTo(70);
        EXPECT_EQ(limit(), 0) << "held again on the next pass";
        // Removed while the shaft is held and the hold is running; the 210 ms below outlast it, so
        // a timer left running would expire within them.
        setMinTimes({0, 0, 0});
        EXPECT_EQ(stops(), 0u);
        EXPECT_EQ(limit(), normal) << "a removed stop leaves the normal limit";
        advance(210ms);
        EXPECT_EQ(limit(), normal) << "its timer was stopped";
    }
}
