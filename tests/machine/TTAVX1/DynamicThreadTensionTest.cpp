// The dynamic thread tension with the handler on the emulated stepper, the drive's windows,
// needle movements and before-start requests sent by the test: the arrangement and table
// offset, its limits, the offset the handler gets in the adjustment window, the strategy mask,
// the minimum window time, the before-start check of a stitch snapshot from the bus, and the
// controller configured off or switched off.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "machine/TTAVX1/CSnapshotPatternCheck.h"
#include "machine/TTAVX1/CTwoPointLinearEquation.h"
#include "machine/TTAVX1/Parameters.h"
#include "messaging/MSBI/CSewCombinationStitches.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/SewMessages.h"

using namespace tension_testing;
using TTAVX1::CDynamicThreadTension;

namespace {

using Reports = std::vector<std::string>;

// The answers to before-start requests: "Ok" or "Failed".
class StartAnswers : public UMSI::CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkReceiver,
                     public UMSI::CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedReceiver,
                     public Seen {
public:
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartOk&) override { add("Ok"); }
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStartFailed&) override { add("Failed"); }
};

class DynamicThreadTensionTest : public TensionTest {
protected:
    void SetUp() override
    {
        dynamicConfig.table = {{-3.0, -10.0}, {0.5, 0.2}, {1.0, 0.4}, {3.0, 6.0}};
        // A turning point of the needle takes the whole offset, any other stitch half of it.
        dynamicConfig.arrangements = {{2, 1, 1, -2, 1.0}, {1, -2, -2, -2, 0.5}};
        TensionTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([this] {
            offsets = std::make_unique<ChangedProbe>(std::vector<std::int32_t>{690});
            answers = std::make_unique<StartAnswers>();
        });
        ASSERT_TRUE(makeHandler(true));
        ASSERT_TRUE(calibrate());
    }
    void TearDown() override
    {
        tst.run([this] {
            offsets.reset();
            answers.reset();
        });
        TensionTest::TearDown();
    }
    // Switched on, the offsets traced, the user's tension 2.5 (500 steps), the drive running.
    void active()
    {
        request(670, new PARI::CVariant(true));
        request(691, new PARI::CVariant(true));
        request(300, new PARI::CVariant(2.5F));
        send<UMSI::CMsgUMSDriveState>(std::int32_t(1));
        states->take();
        minTimes->take();
    }
    void needle(float mm, std::optional<float> last, std::optional<float> next)
    {
        send<NPXI::CMsgNPXMoveToPositionMm>(mm, last ? AXIS::Millimetres(*last) : AXIS::Millimetres(),
                                            next ? AXIS::Millimetres(*next) : AXIS::Millimetres(), std::int32_t(0));
    }
    void window(const char* name, bool in = true)
    {
        send<UMSI::CMsgUMSPositionWindowReached>(std::string(name), in, std::int32_t(1), std::int32_t(900));
    }
    // One stitch: the needle's positions, then both windows.
    void stitch(float last, float actual, float next)
    {
        needle(actual, last, next);
        window(CDynamicThreadTension::kCalculationWindow);
        window(CDynamicThreadTension::kAdjustmentWindow);
    }
    std::string lastOffset()
    {
        const auto value = TTAVX1::lastNumber(690);
        return value ? std::to_string(*value) : "none";
    }
    std::int32_t timeOf(double change)
    {
        std::int32_t time = 0;
        tta.run([&] { time = handler->getTraversingTime(change); });
        return time;
    }
    std::string minTime(std::int32_t us) { return std::string(CDynamicThreadTension::kAdjustmentWindow) + " " + std::to_string(us); }
    // The pattern offset of a sequence (thousandths of a millimetre) and its arrangement.
    std::pair<std::int32_t, double> patternOffset(std::int32_t last, std::int32_t actual, std::int32_t next, std::int32_t old = 0)
    {
        std::pair<std::int32_t, double> result;
        tta.run([&] { result.first = dynamic->calculatePatternOffset(result.second, last, actual, next, old); });
        return result;
    }

    std::unique_ptr<ChangedProbe> offsets;
    std::unique_ptr<StartAnswers> answers;
};

}  // namespace

TEST_F(DynamicThreadTensionTest, TheFirstFittingArrangementScalesTheTableOffsetOfTheLargestNeedleMovement)
{
    request(672, new PARI::CVariant(std::int32_t(CDynamicThreadTension::kLMR)));
    // Any stitch: half of table(0.8 mm), the nearer row 1.0 mm.
    EXPECT_EQ(patternOffset(0, 0, 800), std::make_pair(1, 0.2));
    // A turning point: the whole offset of the larger movement, to the next position.
    EXPECT_EQ(patternOffset(1000, 0, 1000), std::make_pair(2, 0.4));
    tta.run([&] { EXPECT_EQ(dynamic->getArrangementFactor(2), 1.0); });
    tta.run([&] { EXPECT_EQ(dynamic->getArrangementFactor(9), 0.0); });
    struct Row {
        std::int32_t last, actual, next, old;
        std::int32_t difference, lower, upper;
    };
    for (const Row r : {Row{1000, 0, 200, 0, -1000, 0, 1000}, Row{0, 0, 300, 0, 300, 0, 300}, Row{500, 500, 500, 200, 300, 200, 500},
                        Row{700, 700, 700, 700, 0, 700, 700}, Row{0, 100, 0, 0, -100, 0, 100}}) {
        std::int32_t lower = -1;
        std::int32_t upper = -1;
        EXPECT_EQ(CDynamicThreadTension::getPositionDifference(r.last, r.actual, r.next, r.old, lower, upper), r.difference);
        EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(r.lower, r.upper)) << r.last << " " << r.next;
    }
}

TEST_F(DynamicThreadTensionTest, TheOffsetOfAStitchIsLimitedFromAboveOnlyByTheLargerOfTheOffsetLimits)
{
    struct Row {
        double maxOffset, minOffset;
        std::int32_t next;
        double offset;
    };
    // table(3.0) = 6.0 and table(-3.0) = -10.0, both halved.
    for (const Row r : {Row{1.0, -1.0, 3000, 1.0}, Row{1.0, -2.0, 3000, 2.0}, Row{0.0, 0.0, 3000, 0.0}, Row{1.0, -2.0, -3000, -5.0}}) {
        tta.run([&] {
            dynamic->settings().maxOffset = r.maxOffset;
            dynamic->settings().minOffset = r.minOffset;
        });
        EXPECT_EQ(patternOffset(0, 0, r.next).second, r.offset) << r.maxOffset << " " << r.minOffset << " " << r.next;
    }
}

TEST_F(DynamicThreadTensionTest, TheEvaluationGivesTheStepperTimeOfTheOffsetChange)
{
    std::int32_t time = -1;
    double offset = 0.1;
    std::int32_t number = 0;
    tta.run([&] { number = dynamic->evaluate(time, offset, 1000, 0, 1000, 0); });
    EXPECT_EQ(number, 2);
    EXPECT_EQ(offset, 0.4);
    EXPECT_EQ(time, timeOf(0.3));
    EXPECT_GT(time, 0);
}

TEST_F(DynamicThreadTensionTest, TheHandlerGetsTheTensionWithTheOffsetOfEachStitchWithinTheLimits)
{
    active();
    EXPECT_EQ(stepperSteps(), 500);
    stitch(0.0F, 0.0F, 0.8F);
    EXPECT_EQ(lastOffset(), std::to_string(0.2));
    EXPECT_EQ(states->take(), Reports{"580/-1"}) << "0.2 above the break point's slope: 80 steps";
    // Speed offsets push the offset beyond its limits (-400 steps make -399: whole rounds by
    // adding 0.5 and truncating toward zero).
    struct Row {
        double speedOffset;
        const char* offset;
        const char* report;
    };
    for (const Row r : {Row{2.3, "1.000000", "900/-1"}, Row{-3.2, "-1.000000", "101/-1"}, Row{0.0, "0.200000", "580/-1"}}) {
        tta.run([&] { dynamic->speedOffset().setPoints(0.0, r.speedOffset, 1300.0, r.speedOffset); });
        window(CDynamicThreadTension::kAdjustmentWindow);
        EXPECT_EQ(lastOffset(), r.offset) << r.speedOffset;
        const Reports reports = states->take();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), r.report) << r.speedOffset;
    }
    // A needle movement without the next position: no offset at the next calculation.
    needle(0.0F, 0.0F, std::nullopt);
    window(CDynamicThreadTension::kCalculationWindow);
    window(CDynamicThreadTension::kAdjustmentWindow);
    EXPECT_EQ(lastOffset(), "0.000000");
    EXPECT_EQ(states->take(), (Reports{"468/-1", "500/-1"}));
    // Leaving a window does nothing.
    needle(0.0F, 0.0F, 0.8F);
    window(CDynamicThreadTension::kCalculationWindow, false);
    window(CDynamicThreadTension::kAdjustmentWindow, false);
    EXPECT_EQ(lastOffset(), "0.000000");
}

TEST_F(DynamicThreadTensionTest, TheSpeedFactorScalesTheOffsetUnlessTheMaskSwitchesItOff)
{
    active();
    announce(158, new PARI::CVariant(std::int32_t(600)));
    tta.run([&] { dynamic->speedFactor().setPoints(0.0, 2.0, 1300.0, 2.0); });
    stitch(0.0F, 0.0F, 0.8F);
    EXPECT_EQ(lastOffset(), "0.400000");
    request(672, new PARI::CVariant(std::int32_t(CDynamicThreadTension::kSpeedFactor)));
    EXPECT_EQ(lastOffset(), "0.200000") << "set again at once";
    request(672, new PARI::CVariant(std::int32_t(0)));
    stitch(1.0F, 0.0F, 1.0F);
    EXPECT_EQ(lastOffset(), "0.800000") << "a turning point";
    // Without the history every position is the actual one: no movement, half of table(0.5 mm).
    request(672, new PARI::CVariant(std::int32_t(CDynamicThreadTension::kHistory)));
    stitch(1.0F, 0.0F, 1.0F);
    EXPECT_EQ(lastOffset(), "0.200000");
}

TEST_F(DynamicThreadTensionTest, SwitchedOffTheWindowsDoNothingAndTheAdjustmentWindowNeedsNoTime)
{
    active();
    stitch(0.0F, 0.0F, 0.8F);
    ASSERT_EQ(lastOffset(), "0.200000");
    minTimes->take();
    request(670, new PARI::CVariant(false));
    EXPECT_EQ(minTimes->take(), Reports{minTime(0)});
    EXPECT_EQ(lastOffset(), "0.000000") << "the tension is set again, without offset";
    const std::size_t announced = offsets->seen().size();
    stitch(1.0F, 0.0F, 1.0F);
    EXPECT_EQ(offsets->seen().size(), announced);
    send<NPXI::CMsgNPXSetMaxTraversingRangeMm>(-3.0F, 3.0F, 1.0F);
    EXPECT_EQ(minTimes->take(), Reports{minTime(0)});
    EXPECT_EQ(dynamic->getTensionOffset(), 0.2) << "no calculation ran";
}

TEST_F(DynamicThreadTensionTest, TheMinimumWindowTimeCoversTheLargestChangeAndIsRaisedOnlyWhileSewing)
{
    active();
    // The traversing range: table(1.0 mm) = 0.4 is the largest change expected.
    send<NPXI::CMsgNPXSetMaxTraversingRangeMm>(0.0F, 0.0F, 1.0F);
    const std::int32_t range = timeOf(0.4);
    EXPECT_EQ(minTimes->take(), Reports{minTime(range)});
    EXPECT_EQ(dynamic->getBaseMinWindowTime(), range);
    // A change of 0.4: not longer, nothing sent.
    stitch(1.0F, 0.0F, 1.0F);
    EXPECT_EQ(minTimes->take(), Reports{});
    // From 0.4 to the limit 1.0: longer, raised.
    stitch(0.0F, 0.0F, 3.0F);
    EXPECT_EQ(minTimes->take(), Reports{minTime(timeOf(0.6))});
    EXPECT_EQ(dynamic->getPatternOffsetFactor(), 0.5);
    // Down again: no time for a lower tension; never lowered while sewing.
    stitch(0.0F, 0.0F, 0.8F);
    EXPECT_EQ(minTimes->take(), Reports{});
    // A needle movement announced at standstill: its calculation raises nothing.
    send<UMSI::CMsgUMSDriveState>(std::int32_t(0));
    stitch(0.0F, 0.0F, 3.0F);
    EXPECT_EQ(minTimes->take(), Reports{});
    EXPECT_EQ(dynamic->getMinWindowTime(), timeOf(0.6));
}

TEST_F(DynamicThreadTensionTest, BeforeAStartTheSnapshotOfTheBusIsCheckedAndTheStartConfirmed)
{
    active();
    send<UMSI::CMsgUMSImmediatelyBeforeStart>();
    EXPECT_EQ(answers->take(), Reports{"Ok"}) << "nothing to check";
    auto* segment = new MSBI::CSewSegmentStitches(0, 1);
    for (int i = 0; i < 4; ++i) {
        MSBI::CSewStitch step;
        step.dx = 100;
        segment->addStitch(step);
    }
    auto* pattern = new MSBI::CSewPatternStitches(0, 1);
    pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment));
    auto* combination = new MSBI::CSewCombinationStitches(0, 0);
    combination->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern));
    const MMU::CRcPtrConst<MSBI::CSewCombinationStitches> stitches(combination);
    tst.run([&] { MSBI::IMsgBusMGR::getInstance()->getMsgBus()->send(new MSBI::CMsgSewStitchSnapShot(true, stitches)); });
    ASSERT_TRUE(eventually([&] {
        settle();
        return dynamic->getPatternCheck().getMain() == stitches.get();
    }));
    // 200, 300, 200 ...: turning points of 0.1 mm, table(0.5 mm) = 0.2, from 0 once.
    send<UMSI::CMsgUMSImmediatelyBeforeStart>();
    EXPECT_EQ(answers->take(), Reports{"Ok"});
    EXPECT_EQ(minTimes->take(), Reports{minTime(timeOf(0.2))});
    EXPECT_EQ(dynamic->getPatternOffsetFactor(), 1.0);
    EXPECT_TRUE(wasTraced("TTAVX1_DynamicThreadTension", "PatternId: 2 MaxPatternOffset 1.000000"));
    // Switched off: confirmed without a check.
    request(670, new PARI::CVariant(false));
    minTimes->take();
    send<UMSI::CMsgUMSImmediatelyBeforeStart>();
    EXPECT_EQ(answers->take(), Reports{"Ok"});
    EXPECT_EQ(minTimes->take(), Reports{});
}

namespace {

class DynamicThreadTensionOffTest : public TensionTest {
protected:
    void SetUp() override
    {
        dynamicConfig.enable = false;
        TensionTest::SetUp();
        if (HasFatalFailure()) return;
        tst.run([this] { answers = std::make_unique<StartAnswers>(); });
        ASSERT_TRUE(makeHandler(true));
        ASSERT_TRUE(calibrate());
    }
    void TearDown() override
    {
        tst.run([this] { answers.reset(); });
        TensionTest::TearDown();
    }
    std::unique_ptr<StartAnswers> answers;
};

}  // namespace

TEST_F(DynamicThreadTensionOffTest, ConfiguredOffItRegistersNoWindowNeedsNoConfirmationAndStillSetsTheTension)
{
    // No window is registered (with its time 1); the switch's announcement passes on 0.
    EXPECT_EQ(minTimes->take(), Reports{"TTA_DynamicAdjustment 0"});
    request(670, new PARI::CVariant(true));
    states->take();
    request(300, new PARI::CVariant(2.5F));
    EXPECT_EQ(states->take(), Reports{"500/-1"});
    EXPECT_EQ(TTAVX1::lastNumber(300), 2.5);
    send<NPXI::CMsgNPXMoveToPositionMm>(0.0F, AXIS::Millimetres(1.0F), AXIS::Millimetres(1.0F), std::int32_t(0));
    send<UMSI::CMsgUMSPositionWindowReached>(std::string(CDynamicThreadTension::kCalculationWindow), true, std::int32_t(1),
                                             std::int32_t(900));
    EXPECT_EQ(dynamic->getTensionOffset(), 0.0);
    send<UMSI::CMsgUMSImmediatelyBeforeStart>();
    EXPECT_EQ(answers->take(), Reports{"Ok"});
}
