// The composite strategies with the worked cases: repeating a pattern, waiting first, picking
// the best speed (with its ties), and the step range.
#include "RampTesting.h"

using namespace ramp_testing;

// In these tests run takes a strategy, a number of steps and a time budget, and returns the steps
// and time left over. The recorder lists the calls as text: "[2" opens a block run twice, a plain
// number is a step time, "d" marks a delay, "]" closes the block. Without a recorder the same
// result is computed and nothing is emitted.
class RampCompositesTest : public RampTest {};

TEST_F(RampCompositesTest, RepeatableRampRepeatsWholePassesAndLeavesTheRest)
{
    CStepperRampStrategyRef repeat(withChildren<CStepperRampStrategyRepeatableRamp>({simpleRamp({100, 200, 300, 400})}));
    // No minimum, since zero passes are allowed; the run with three steps below depends on that.
    EXPECT_EQ(repeat->getMinSteps(), 0);
    Recorder recorder;
    // One pass is 4 steps and 1000 µs. Ten steps hold two passes, so 2 steps remain and 5000 -
    // 2000 = 3000 µs.
    Outcome out = run(*repeat.get(), 10, 5000, &recorder);
    EXPECT_EQ(recorder.calls, texts({"[2", "100", "200", "300", "400", "]"}));
    EXPECT_EQ(out.steps, 2);
    EXPECT_EQ(out.timeUs, 5000 - 2000);
    out = run(*repeat.get(), 10, 5000, nullptr);
    EXPECT_EQ(out.steps, 2);
    EXPECT_EQ(out.timeUs, 3000);

    Recorder few;
    // Three steps are less than a pass of four: steps and time come back untouched and no empty
    // block is written.
    out = run(*repeat.get(), 3, 5000, &few);
    EXPECT_TRUE(few.calls.empty());
    EXPECT_EQ(out.steps, 3);
    EXPECT_EQ(out.timeUs, 5000);
}

TEST_F(RampCompositesTest, RepeatableRampOfManyPassesUsesBlocksOf255)
{
    CStepperRampStrategyRef repeat(withChildren<CStepperRampStrategyRepeatableRamp>({simpleRamp({100})}));
    Recorder recorder;
    const Outcome out = run(*repeat.get(), 1000, 0, &recorder);
    // A block repeats at most 255 times, so 1000 passes split into 3 * 255 = 765 and the remaining
    // 235.
    EXPECT_EQ(recorder.calls, texts({"[255", "100", "]", "[255", "100", "]", "[255", "100", "]", "[235", "100", "]"}));
    EXPECT_EQ(out.steps, 0);
    // The time budget does not limit the passes: 1000 steps of 100 µs against a budget of 0 leave
    // -100000.
    EXPECT_EQ(out.timeUs, -100000);
}

TEST_F(RampCompositesTest, AsLateAsPossibleWaitsFirstSoTheChildrenEndWithTheBudget)
{
    // Children of 30000 µs: three steps of 10000.
    CStepperRampStrategyRef late(
        withChildren<CStepperRampStrategyAsLateAsPossible>({simpleRamp({10000, 10000, 10000})}));
    Recorder recorder;
    Outcome out = run(*late.get(), 3, 52000, &recorder);
    // The wait is 52000 - 30000 = 22000 µs, given as two delays of 10000 and one of 2000 in a
    // block of its own before the steps.
    EXPECT_EQ(recorder.calls, texts({"[1", "d10000", "d10000", "d2000", "]", "[1", "10000", "10000", "10000", "]"}));
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(out.timeUs, 0);
    out = run(*late.get(), 3, 52000, nullptr);
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(out.timeUs, 0);

    Recorder overrun;
    out = run(*late.get(), 3, 20000, &overrun);
    // With 20000 µs for children of 30000 there is nothing to wait for; the block runs at once and
    // the overrun shows as negative time.
    EXPECT_EQ(overrun.calls, texts({"[1", "10000", "10000", "10000", "]"}));
    EXPECT_EQ(out.timeUs, -10000);
}

TEST_F(RampCompositesTest, BestSpeedPicksByRemainingTime)
{
    // With 10000 µs the children leave 2000, 500 and -2000. Fastest takes the one leaving most,
    // 4000 + 4000; otherwise the one leaving least without overrunning wins, 4750 + 4750. With
    // 7000 µs all three overrun, and both settings take the smallest overrun, 8000 - 7000 = 1000.
    struct Case {
        bool fastest;
        std::int32_t budget;
        std::string chosen;
    };
    // Children of 8000, 9500 and 12000 µs, two steps each.
    for (const Case& c : std::vector<Case>{{true, 10000, "4000"}, {false, 10000, "4750"}, {false, 7000, "4000"},
                                           {true, 7000, "4000"}}) {
        auto* best = withChildren<CStepperRampStrategyBestSpeed>(
            {simpleRamp({4000, 4000}), simpleRamp({4750, 4750}), simpleRamp({6000, 6000})});
        best->setFastest(c.fastest);
        CStepperRampStrategyRef held(best);
        Recorder recorder;
        run(*best, 2, c.budget, &recorder);
        // Block start, two steps and block end make four calls, so the call at index 1 is the
        // first step time and tells which child ran.
        ASSERT_EQ(recorder.calls.size(), 4u);
        EXPECT_EQ(recorder.calls[1], c.chosen) << c.fastest << " " << c.budget;
    }
}

TEST_F(RampCompositesTest, BestSpeedNotFastestReplacesAnExactFitByALaterInBudgetChild)
{
    auto* best = withChildren<CStepperRampStrategyBestSpeed>({simpleRamp({5000, 5000}), simpleRamp({4750, 4750})});
    best->setFastest(false);
    CStepperRampStrategyRef held(best);
    Recorder recorder;
    // The first child takes exactly 10000 µs and leaves 0, the second leaves 500. Although 500 is
    // the looser fit, the later child replaces the exact one.
    const Outcome out = run(*best, 2, 10000, &recorder);
    EXPECT_EQ(recorder.calls, texts({"[1", "4750", "4750", "]"}));
    EXPECT_EQ(out.timeUs, 500);
}

TEST_F(RampCompositesTest, BestSpeedTiesKeepTheEarlierChildExceptThatAnExactFitGivesWay)
{
    struct Case {
        bool fastest;
        std::int32_t budget;
        const char* chosen;  // the first step time of the child run
    };
    // Two children of 8000 µs over two steps: 4000 + 4000 first, then 3000 + 5000.
    const Case cases[] = {
        {true, 10000, "4000"},  {false, 10000, "4000"}, {true, 7000, "4000"},
        {false, 7000, "4000"},  {true, 8000, "4000"},   {false, 8000, "3000"},
    };
    for (const Case& c : cases) {
        auto* best = withChildren<CStepperRampStrategyBestSpeed>({simpleRamp({4000, 4000}), simpleRamp({3000, 5000})});
        best->setFastest(c.fastest);
        CStepperRampStrategyRef held(best);
        Recorder recorder;
        const Outcome out = run(*best, 2, c.budget, &recorder);
        ASSERT_EQ(recorder.calls.size(), 4u);
        EXPECT_EQ(recorder.calls[1], c.chosen) << c.fastest << " " << c.budget;
        // Both children take 8000 µs, so this holds whichever ran; the choice shows in the
        // recorded step time alone.
        EXPECT_EQ(out.timeUs, c.budget - 8000);
    }
}

TEST_F(RampCompositesTest, BestSpeedWithoutACandidateLeavesTheMotionAlone)
{
    // Neither child makes exactly 3 steps; the second needs more than there are.
    auto* best = withChildren<CStepperRampStrategyBestSpeed>({simpleRamp({10, 10}), simpleRamp({10, 10, 10, 10})});
    CStepperRampStrategyRef held(best);
    // The smallest minimum among the children counts, 2 of 2 and 4; without children it is 0, as
    // the last line of the test checks.
    EXPECT_EQ(best->getMinSteps(), 2);
    Recorder recorder;
    const Outcome out = run(*best, 3, 100, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(out.steps, 3);
    EXPECT_EQ(out.timeUs, 100);
    EXPECT_EQ(CStepperRampStrategyRef(new CStepperRampStrategyBestSpeed)->getMinSteps(), 0);
}

TEST_F(RampCompositesTest, StepRangeChoosesByTheStepCount)
{
    auto* range = new CStepperRampStrategyStepRange;
    range->setStepRange(100);
    auto* lower = new CStepperRampStrategyDynamicSymetric;
    lower->ramp() = {111};
    auto* upper = new CStepperRampStrategyDynamicSymetric;
    upper->ramp() = {222};
    range->setStrategies(lower, upper);
    CStepperRampStrategyRef held(range);
    Recorder atRange;
    // The limit itself belongs to the lower strategy: 100 steps run with 111, and 101 is the first
    // count to use 222.
    run(*range, 100, 0, &atRange);
    EXPECT_EQ(atRange.stepTimes.front(), 111);
    // One ramp entry is enough for any number of steps here: a hundred step times come out of it.
    EXPECT_EQ(atRange.stepTimes.size(), 100u);
    Recorder above;
    run(*range, 101, 0, &above);
    EXPECT_EQ(above.stepTimes.front(), 222);
}

TEST_F(RampCompositesTest, StepRangeWithAStrategyMissingRunsNothingAndSaysSo)
{
    auto* range = new CStepperRampStrategyStepRange;
    range->setStrategies(simpleRamp({5, 5}), nullptr);
    CStepperRampStrategyRef held(range);
    // The minimum comes from the strategy that is present, although the range as a whole is not
    // usable.
    EXPECT_EQ(range->getMinSteps(), 2);
    EXPECT_NE(range->getConfigurationError(), nullptr);
    Recorder recorder;
    // Two steps would suit the lower strategy exactly, yet the incomplete range runs nothing,
    // hands the steps back and logs a single error.
    const Outcome out = run(*range, 2, 0, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(out.steps, 2);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RampCompositesTest, ChildrenFillTheMotionUpToWhatTheLaterOnesReserve)
{
    // A mirrored ramp takes what it is given: the two simple ramps after it keep their 5 steps.
    auto* mirrored = new CStepperRampStrategyDynamicSymetric;
    mirrored->ramp() = {50};
    CStepperRampStrategyRef root(
        withChildren<CStepperRampStrategyRoot>({simpleRamp({1, 2}), mirrored, simpleRamp({3, 4, 5})}));
    // The sum over the children: 2 + 0 + 3, as the mirrored ramp has no minimum of its own.
    EXPECT_EQ(root->getMinSteps(), 5);
    Recorder recorder;
    const Outcome out = run(*root.get(), 10, 0, &recorder);
    // After the first ramp's 2 steps 8 remain; 3 are held back for the last ramp, so the mirrored
    // one fills the 5 between them at 50.
    EXPECT_EQ(recorder.stepTimes, (std::vector<std::uint16_t>{1, 2, 50, 50, 50, 50, 50, 3, 4, 5}));
    EXPECT_EQ(out.steps, 0);
}
