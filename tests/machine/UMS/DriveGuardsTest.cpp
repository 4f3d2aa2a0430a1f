// What holds a move back or ends it besides the request: the minimum window times (a start
// waits for the windows the shaft stands in, their speeds limit the run, a slow window holds
// the shaft for its time, a wait beyond the limit refuses the start) and the blocked shaft
// (no speed while driving ends the move, refuses the next start until a user cancels).
#include <gtest/gtest.h>

#include "MovesTesting.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "machine/UMS/CExceptionConsumer.h"
#include "machine/UMS/CManager2Encoder.h"
#include "support/ThreadTesting.h"

using namespace ums_testing;

namespace {

constexpr std::int32_t kMainDriveUnblocked = 38;

class DriveGuardsTest : public MovesTest {
protected:
    void TearDown() override
    {
        if (m_watcher != nullptr) onUms([this] { m_watcher.reset(); });
        MovesTest::TearDown();
    }
    bool withConditionManager() override { return true; }

    // Gives the window (held by a watcher of the test) a minimum time in microseconds.
    void setMinTime(const std::string& window, std::uint32_t timeUs)
    {
        onUms([&] {
            if (m_watcher == nullptr) {
                m_watcher = std::make_unique<WindowRecorder>();
                m_watcher->setManager(&windows());
            }
            UMS::CManager2Encoder* definition = windows().getWindow(window);
            if (definition->getCallbackCount() == 0) m_watcher->registerOnWindow(definition, true, false);
            definition->setMinWindowTime(timeUs, true, true);
        });
    }
    // Moves time on until the results hold this many entries (taken from the recorder as they
    // come); exceptions reach the drive through the exception manager's thread meanwhile.
    std::vector<std::string> resultsUntil(std::size_t count)
    {
        std::vector<std::string> seen;
        testing_support::eventually([&] {
            advance(10ms);
            tst.flush();
            for (std::string& r : results->take()) seen.push_back(std::move(r));
            return seen.size() >= count;
        });
        return seen;
    }
    // Waits until the drive has the condition set "UMS" as Ok (or not).
    bool driveSees(bool ok)
    {
        return testing_support::eventually([&] {
            bool seen = !ok;
            onUms([&] { seen = controller().getExceptionConsumer()->isConditionSetOk(); });
            return seen == ok;
        });
    }
    bool unblocked() { return CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kMainDriveUnblocked); }
    std::size_t blockedReports()
    {
        std::size_t count = 0;
        for (const std::string& text : exceptionTexts()) count += text.find("No Position Change") != std::string::npos;
        return count;
    }

private:
    std::unique_ptr<WindowRecorder> m_watcher;
};

}  // namespace

TEST_F(DriveGuardsTest, AStartWaitsForTheMinimumTimeOfTheWindowItStandsInAndRunsAtItsSpeed)
{
    start();
    // "CCV_NeedleBottom" holds 60 to 83 (24 positions): 50 ms there allow 200 rpm.
    position.moveTo(70);
    setMinTime("CCV_NeedleBottom", 50000);
    const std::string run = move("", false, 1, 0, 600);
    advance(20ms);
    EXPECT_TRUE(resultsNow().empty());  // 40 ms
    EXPECT_EQ(driveSpeed(), 0u);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " 1 2147483647 0"});
    EXPECT_EQ(driveSpeed(), 200u);
    // Without the minimum time the run goes on at its own speed.
    setMinTime("CCV_NeedleBottom", 0);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 600u);
}

TEST_F(DriveGuardsTest, ASlowWindowHoldsTheShaftForItsTimeEachTimeItIsReached)
{
    start();
    // 200 ms in 24 positions allow only 50 rpm, below the lowest limit of 70: the shaft runs
    // at 70 and stands for 200 ms each time it reaches the window.
    setMinTime("CCV_NeedleBottom", 200000);
    move("", false, 1, 0, 600);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 70u);
    turn(60, 70);
    EXPECT_EQ(driveSpeed(), 0u);
    advance(190ms);
    EXPECT_EQ(driveSpeed(), 0u);
    advance(20ms);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 70u);
    // Without the minimum time the hold ends and the limit goes.
    turn(144, 70);
    EXPECT_EQ(driveSpeed(), 0u);
    setMinTime("CCV_NeedleBottom", 0);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 600u);
}

TEST_F(DriveGuardsTest, AStartWhoseWaitExceedsTheLimitIsRefused)
{
    start();
    position.moveTo(70);
    setMinTime("CCV_NeedleBottom", 6000000);
    const std::string run = move("", false, 1, 0, 600);
    advance(4970ms);
    EXPECT_TRUE(resultsNow().empty());  // 4990 ms
    advance(20ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " -1 2147483647 4"});
    onUms([&] { EXPECT_TRUE(controller().isIn(UMS::CPositionController::kWaitForCommand)); });
    // A newer request during the wait cancels the check without an answer of its own.
    const std::string first = move("", false, 1, 0, 600);
    advance(100ms);
    const std::string stop = move("STOP", false, 0, 0, 0);
    advance(5100ms);
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{first + " -1 2147483647 3", stop + " 0 0 0"}));
}

// The check of a start that a newer request ended is over: the next start's wait is its own.
TEST_F(DriveGuardsTest, ARequestThatEndsTheWaitCancelsItsCheck)
{
    start();
    position.moveTo(70);
    setMinTime("CCV_NeedleBottom", 6000000);
    const std::string first = move("", false, 1, 0, 600);
    advance(1000ms);
    const std::string stop = move("STOP", false, 0, 0, 0);
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{first + " -1 2147483647 3", stop + " 0 0 0"}));
    const std::string next = move("", false, 1, 0, 600);
    advance(4970ms);
    EXPECT_TRUE(resultsNow().empty());  // 4990 ms
    advance(20ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{next + " -1 2147483647 4"});
}

TEST_F(DriveGuardsTest, AShaftThatDoesNotTurnIsReportedBlockedAndStartsOnlyAfterAUserCancel)
{
    start();
    exceptions();
    // The shaft never turns: the first sample at 1 s sees it stand, 5 s later it is blocked.
    const std::string run = move("", false, 1, 0, 300);
    advance(5990ms);
    EXPECT_EQ(blockedReports(), 0u);
    advance(20ms);
    EXPECT_EQ(resultsUntil(2), (std::vector<std::string>{run + " 1 2147483647 0", run + " -1 2147483647 6"}));
    EXPECT_EQ(blockedReports(), 1u);
    EXPECT_FALSE(unblocked());
    EXPECT_EQ(driveSpeed(), 0u);
    EXPECT_EQ(linesOf("UMS_CBlockingControl", "Main Motor Blocked: No Position Change").size(), 1u);

    // The next start is refused and the block reported again.
    ASSERT_TRUE(driveSees(false));
    const std::string refused = move("", false, 1, 0, 300);
    EXPECT_EQ(resultsUntil(1), std::vector<std::string>{refused + " -1 2147483647 6"});
    ASSERT_TRUE(exceptions().waitFor(2));
    EXPECT_EQ(blockedReports(), 2u);

    // The user cancels the item: it is fulfilled again and the drive starts.
    auto& cancel = makeOn<CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender>(tst);
    tst.run([&] { cancel.send(kMainDriveUnblocked); });
    ASSERT_TRUE(testing_support::eventually([&] { return unblocked(); }));
    ASSERT_TRUE(driveSees(true));
    speed.value = 300;
    const std::string again = move("", false, 1, 0, 300);
    EXPECT_EQ(resultsUntil(1), std::vector<std::string>{again + " 1 2147483647 0"});
    // A shaft that turns again before the limit is not blocked.
    advance(1000ms);
    speed.value = 0;
    advance(3000ms);
    speed.value = 300;
    advance(1000ms);
    speed.value = 0;
    advance(4000ms);
    EXPECT_EQ(blockedReports(), 2u);
}

TEST_F(DriveGuardsTest, AShaftThatStandsAfterItsMoveEndedIsNotBlocked)
{
    start();
    exceptions();
    move("", false, 1, 0, 300);
    advance(500ms);
    move("STOP", false, 0, 0, 0);
    advance(7000ms);
    EXPECT_EQ(blockedReports(), 0u);
    EXPECT_TRUE(unblocked());
}
