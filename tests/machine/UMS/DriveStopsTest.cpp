// The position controller's limits at their edges: which exceptions turn a move into the
// exception run, the speed cap while the exception consumer stops the shaft, a ramp step
// above the "Acceleration" limit, the stop test's margin over the speed-distance table, the
// soft stop's reason at the end of a move and the brake when a window limit comes.
#include <gtest/gtest.h>

#include <algorithm>

#include "MovesTesting.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "machine/UMS/CExceptionConsumer.h"
#include "support/ThreadTesting.h"
#include "system/EXMI/CQELExceptions.h"

using namespace ums_testing;

namespace {

// A party of the before-start confirmation that answers when the test says so.
class HoldingParty : public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
public:
    HoldingParty() { connect(); }
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStart&) override { ++asked; }
    std::atomic<int> asked{0};
};

class DriveStopsTest : public MovesTest {
protected:
    // Hands an exception of that severity to the drive's exception consumer, as the
    // exception manager does, on the drive's thread.
    void handOver(std::int32_t severity)
    {
        onUms([&] {
            auto* exception = new EXMI::CQEL_HwError("for the drive", severity);
            exception->addRef();
            controller().getExceptionConsumer()->onException(*exception);
            exception->release();
        });
    }
    bool inState(UMS::CPositionController::State state)
    {
        bool in = false;
        onUms([&] { in = controller().isIn(state); });
        return in;
    }
    // The values the brake output was given since the last look.
    std::string brakeWrites()
    {
        std::string values;
        for (const std::string& entry : log.take()) {
            if (entry.find(" brake ") != std::string::npos) values += entry.back();
        }
        return values;
    }
    void stopAndSettle()
    {
        move("STOP", false, 0, 0, 0);
        speed.value = 0;
        advance(400ms);
        tst.flush();
        results->take();
        log.take();
    }
};

}  // namespace

TEST_F(DriveStopsTest, ErrorsAndFatalErrorsTurnTheMoveIntoTheExceptionRunOtherSeveritiesDoNot)
{
    start();
    struct Case {
        std::int32_t severity;
        bool stops;
    };
    const Case cases[] = {{EXMI::Warning, false}, {EXMI::Error, true}, {EXMI::Fatal, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severity);
        position.moveTo(50);
        const std::string run = move("", false, 1, 0, 600);
        advance(500ms);
        ASSERT_EQ(resultsNow(), std::vector<std::string>{run + " 1 2147483647 0"});
        handOver(c.severity);
        EXPECT_EQ(inState(UMS::CPositionController::kException), c.stops);
        EXPECT_EQ(driveSpeed(), c.stops ? 100u : 600u);
        if (c.stops) {
            // Slowly into "UMS_ExceptionStop" (0 to 11): the exception run ends there.
            turn(144 - 50 + 2, 100);
            EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " -1 2147483647 6"});
        } else {
            const std::string stop = move("STOP", false, 0, 0, 0);
            EXPECT_EQ(resultsNow(), (std::vector<std::string>{run + " -1 2147483647 3", stop + " 0 0 0"}));
        }
        EXPECT_TRUE(inState(UMS::CPositionController::kWaitForCommand));
        speed.value = 0;
        advance(400ms);
        tst.flush();
        results->take();
    }
}

// An exception while the start still waits for its confirmation finds no move to turn into
// the exception run, but the consumer stops the shaft from then on: the start, a newer
// request and a raised limit all stay at the exception speed.
TEST_F(DriveStopsTest, WhileTheConsumerStopsTheShaftNoSpeedGoesAboveTheExceptionSpeed)
{
    start();
    auto& party = makeOn<HoldingParty>(tst);
    position.moveTo(50);
    const std::string run = move("", false, 1, 0, 600);
    ASSERT_TRUE(testing_support::eventually([&] { return party.asked > 0; }));
    ASSERT_TRUE(inState(UMS::CPositionController::kWaitForImmediatelyBeforeStart));
    handOver(EXMI::Error);
    onUms([&] { EXPECT_TRUE(controller().getExceptionConsumer()->isStopping()); });
    tst.run([&] { party.confirm(); });
    tst.flush();
    advance(100ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " 1 2147483647 0"});
    EXPECT_EQ(driveSpeed(), 100u);

    const std::string faster = move("", false, 1, 0, 900);
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{run + " -1 2147483647 3", faster + " 1 2147483647 0"}));
    EXPECT_EQ(driveSpeed(), 100u);
    limit("Speed", 800.0);
    EXPECT_EQ(driveSpeed(), 100u);
    onUms([&] { controller().setMaxSpeedFromWindowControl(700, false); });
    EXPECT_EQ(driveSpeed(), 100u);

    // At the stop window the consumer ends the move.
    turn(144 - 50 + 2, 100);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{faster + " -1 2147483647 6"});
    EXPECT_EQ(driveSpeed(), 0u);
    destroyOn(tst, party);
}

TEST_F(DriveStopsTest, ARampStepAboveTheAccelerationLimitIsReplacedByTheLimit)
{
    start();
    limit("Acceleration", 20.0);
    struct Case {
        std::uint32_t ramp;  // the request's Rotations
        std::vector<std::uint32_t> dac;
    };
    // 120, 140, 160 rpm in steps of the limit; 130, 140, 150 rpm in steps of 10.
    const Case cases[] = {{0, {6550, 7600, 8650}}, {50, {6550, 7600, 8650}}, {10, {7075, 7600, 8125}}};
    for (const Case& c : cases) {
        dacWrites();
        move("", false, 1, c.ramp, 300);
        advance(500ms);
        const std::vector<std::uint32_t> dac = dacWrites();
        EXPECT_NE(std::search(dac.begin(), dac.end(), c.dac.begin(), c.dac.end()), dac.end()) << "ramp " << c.ramp;
        stopAndSettle();
    }
}

TEST_F(DriveStopsTest, TheStopTestAllowsTenPercentAboveTheTableSpeed)
{
    start();
    onUms([&] { controller().getSpeedDistanceManager().setTable(std::vector<std::uint32_t>(144, 200)); });
    position.moveTo(100);
    move("USC_NeedleStopTop", false, 1, 1000, 10);
    struct Case {
        std::int32_t rpm;
        bool slowEnough;
    };
    const Case cases[] = {{0, true}, {200, true}, {220, true}, {221, false}, {400, false}};
    for (const Case& c : cases) {
        speed.value = c.rpm;
        onUms([&] { EXPECT_EQ(controller().testPositionSpeed(), c.slowEnough) << c.rpm; });
    }
    stopAndSettle();
}

// The confirmation asked for the first request serves the newer one; a request that needs no
// move ends the wait.
TEST_F(DriveStopsTest, ANewerRequestTakesOverTheWaitForTheConfirmation)
{
    start();
    auto& party = makeOn<HoldingParty>(tst);
    const std::string first = move("", false, 1, 0, 600);
    ASSERT_TRUE(testing_support::eventually([&] { return party.asked > 0; }));
    const std::string second = move("", false, 1, 0, 300);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{first + " -1 2147483647 3"});
    EXPECT_TRUE(inState(UMS::CPositionController::kWaitForImmediatelyBeforeStart));
    tst.run([&] { party.confirm(); });
    tst.flush();
    advance(100ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{second + " 1 2147483647 0"});
    EXPECT_EQ(driveSpeed(), 300u);
    EXPECT_EQ(party.asked, 1);
    stopAndSettle();

    const std::string held = move("", false, 1, 0, 300);
    ASSERT_TRUE(testing_support::eventually([&] { return party.asked > 1; }));
    const std::string stop = move("STOP", false, 0, 0, 0);
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{held + " -1 2147483647 3", stop + " 0 0 0"}));
    EXPECT_TRUE(inState(UMS::CPositionController::kWaitForCommand));
    destroyOn(tst, party);
}

TEST_F(DriveStopsTest, AMoveAskedWithSoftStopEndsWithReasonFive)
{
    start();
    position.moveTo(100);
    const std::string toWindow = move("USC_NeedleStopTop", true, 1, 0, 300);
    ASSERT_EQ(resultsNow(), std::vector<std::string>{toWindow + " 1 4294967295 0"});
    turn(44 + 2, 20);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{toWindow + " 0 4294967295 5"});

    // A soft "STOP" ends a run the same way; a plain one does not.
    for (const bool soft : {true, false}) {
        const std::string run = move("", false, 1, 0, 300);
        advance(300ms);
        tst.flush();
        results->take();
        const std::string stop = move("STOP", soft, 0, 0, 0);
        EXPECT_EQ(resultsNow(), (std::vector<std::string>{run + " -1 2147483647 3", stop + (soft ? " 0 0 5" : " 0 0 0")}));
        advance(400ms);
    }
}

TEST_F(DriveStopsTest, ALowerWindowLimitBrakesOnlyWhenTheWindowAsksForTheBrake)
{
    start();
    for (const bool useBrake : {true, false}) {
        SCOPED_TRACE(useBrake);
        move("", false, 1, 0, 600);
        advance(500ms);
        ASSERT_EQ(driveSpeed(), 600u);
        speed.value = 600;
        log.take();
        onUms([&] { controller().setMaxSpeedFromWindowControl(300, useBrake); });
        advance(50ms);
        EXPECT_EQ(driveSpeed(), 300u);
        EXPECT_EQ(brakeWrites().find('1') != std::string::npos, useBrake);
        onUms([&] { controller().setMaxSpeedFromWindowControl(2147483647, true); });
        stopAndSettle();
    }
}

TEST_F(DriveStopsTest, ASecondExceptionStopsTheShaftOnlyWhenItIsInTheStopWindow)
{
    start();
    position.moveTo(50);
    const std::string run = move("", false, 1, 0, 600);
    advance(500ms);
    ASSERT_EQ(resultsNow(), std::vector<std::string>{run + " 1 2147483647 0"});
    handOver(EXMI::Error);
    ASSERT_TRUE(inState(UMS::CPositionController::kException));
    // At 100, outside "UMS_ExceptionStop" (0 to 11): the slow run goes on.
    turn(50, 100);
    handOver(EXMI::Error);
    EXPECT_TRUE(resultsNow().empty());
    EXPECT_TRUE(inState(UMS::CPositionController::kException));
    // Into the window too fast to stop at its entry (200 rpm, above 100 + 50) ...
    turn(144 - 100 + 2, 200);
    EXPECT_TRUE(resultsNow().empty());
    // ... where the next exception stops it.
    handOver(EXMI::Fatal);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " -1 2147483647 6"});
    EXPECT_TRUE(inState(UMS::CPositionController::kWaitForCommand));
}

TEST_F(DriveStopsTest, TheConditionSetIsCheckedAtTheStartAndEachTimeAMoveHasEnded)
{
    auto& checks = makeOn<Recorder<CCVI::CMsgCCVCheckAndAssertConditionSet>>(
        tst, [](const CCVI::CMsgCCVCheckAndAssertConditionSet& m) { return m.getConditionName(); });
    start();
    tst.flush();
    EXPECT_EQ(checks.take(), std::vector<std::string>{"UMS"});
    for (int i = 0; i < 2; ++i) {
        move("", false, 1, 0, 300);
        advance(100ms);
        tst.flush();
        EXPECT_TRUE(checks.take().empty()) << "not while the move runs";
        stopAndSettle();
        EXPECT_EQ(checks.take(), std::vector<std::string>{"UMS"}) << "after move " << i;
    }
}
