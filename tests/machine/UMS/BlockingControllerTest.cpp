// The blocking controller on its own, on the drive's thread and the stepped tick: a shaft that
// stands still from the start is reported blocked once, 6 s after the start of the measure; a
// sample that sees it turn clears the suspicion; stopping the measure reports nothing; a
// user's cancel of item 38 fulfils it again.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "machine/UMS/CBlockingController.h"
#include "support/ThreadTesting.h"

using namespace ums_testing;

namespace {

constexpr std::int32_t kBlockingItem = 38;

class BlockingControllerTest : public FakePointsTest {
protected:
    void SetUp() override
    {
        FakePointsTest::SetUp();
        const Steps steps = startUms();
        ASSERT_EQ(steps.initialized, 1);
        exceptions();
        onUms([&] {
            blocking = std::make_unique<UMS::CBlockingController>(ums->getThread());
            blocking->startBehavior();
        });
        lines.clear();
    }
    void TearDown() override
    {
        if (blocking) onUms([&] { blocking.reset(); });
        FakePointsTest::TearDown();
    }
    std::size_t reports() { return linesOf("UMS_CBlockingControl", "Main Motor Blocked: No Position Change").size(); }
    bool isIn(UMS::CBlockingController::State state)
    {
        bool in = false;
        onUms([&] { in = blocking->isIn(state); });
        return in;
    }
    void startMeasure() { onUms([&] { blocking->startMeasure(); }); }

    std::unique_ptr<UMS::CBlockingController> blocking;
};

}  // namespace

TEST_F(BlockingControllerTest, AShaftThatNeverTurnsIsReportedBlockedOnceSixSecondsAfterTheStart)
{
    startMeasure();
    EXPECT_TRUE(isIn(UMS::CBlockingController::kMeasure));
    advance(990ms);
    EXPECT_TRUE(isIn(UMS::CBlockingController::kMeasure));
    advance(20ms);
    EXPECT_TRUE(isIn(UMS::CBlockingController::kBlockMeasure)) << "the first sample saw it stand";
    advance(4970ms);
    EXPECT_EQ(reports(), 0u);
    advance(20ms);
    EXPECT_EQ(reports(), 1u);
    ASSERT_TRUE(exceptions().waitFor(1));
    EXPECT_EQ(exceptionTexts().size(), 1u);
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kBlockingItem));
    EXPECT_TRUE(isIn(UMS::CBlockingController::kStart));
    // It stays reported; nothing is raised again until the next measure.
    advance(20000ms);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(exceptionTexts().size(), 1u);
    startMeasure();
    advance(6010ms);
    EXPECT_EQ(reports(), 2u);
}

TEST_F(BlockingControllerTest, ASampleThatSeesTheShaftTurnClearsTheSuspicion)
{
    startMeasure();
    advance(1010ms);
    ASSERT_TRUE(isIn(UMS::CBlockingController::kBlockMeasure));
    // Turning at the next samples, then standing again: a fresh 5 s from the next standstill.
    advance(3000ms);
    speed.value = 120;
    advance(1000ms);
    EXPECT_TRUE(isIn(UMS::CBlockingController::kMeasure));
    // The next sample (at 6 s) sees it stand again: blocked 5 s later.
    speed.value = 0;
    advance(5900ms);
    EXPECT_EQ(reports(), 0u);
    advance(200ms);
    EXPECT_EQ(reports(), 1u);
}

TEST_F(BlockingControllerTest, StoppingTheMeasureReportsNothingAndACancelFulfilsTheItemAgain)
{
    startMeasure();
    advance(3000ms);
    onUms([&] { blocking->stopMeasure(); });
    EXPECT_TRUE(isIn(UMS::CBlockingController::kStart));
    advance(10000ms);
    EXPECT_EQ(reports(), 0u);

    onUms([&] { blocking->raiseBlocked(); });
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kBlockingItem));
    auto& cancel = makeOn<CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledSender>(tst);
    tst.run([&] { cancel.send(kBlockingItem + 1); });
    settle();
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kBlockingItem)) << "another item";
    tst.run([&] { cancel.send(kBlockingItem); });
    EXPECT_TRUE(testing_support::eventually([] { return CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(kBlockingItem); }));
}

TEST_F(BlockingControllerTest, ATurningShaftIsSampledOnUntilItStands)
{
    speed.value = 120;
    startMeasure();
    advance(3010ms);
    EXPECT_TRUE(isIn(UMS::CBlockingController::kMeasure)) << "three samples saw it turn";
    // The fourth sample (at 4 s) sees it stand: blocked 5 s later.
    speed.value = 0;
    advance(1000ms);
    EXPECT_TRUE(isIn(UMS::CBlockingController::kBlockMeasure));
    advance(4980ms);
    EXPECT_EQ(reports(), 0u);
    advance(20ms);
    EXPECT_EQ(reports(), 1u);
}
