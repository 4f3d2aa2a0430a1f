// The ramp generators through a recording consumer: the calculated ramp's worked cases (block
// structure, constant blocks), the mirrored ramp, the delay's pieces, the inverted list.
#include "RampTesting.h"

#include "io/IOPI/TraceChannel.h"

using namespace ramp_testing;

namespace {

struct CalculatedCase {
    std::int32_t steps;
    std::vector<std::string> calls;
    std::int32_t timeUs;
};

}  // namespace

class RampGeneratorsTest : public RampTest {};

// How the expected times add up: 10 steps take 1000 + 600 + 467 + 395 + 348 = 2810 µs up and the
// same down, 5620 together. With 9 steps the middle one plays once: 2 * 2462 + 348 = 5272. With 20
// the ramp reaches 300: 6 steps up (3125), 10 constant (3000) and 4 down (1818) give 7943.
TEST_F(RampGeneratorsTest, CalculatedRampFrom1000To300)
{
    // The named strategies mark where they run: "A" after the acceleration, "B" before the
    // deceleration (delays of 1 and 2 µs, which take no steps).
    const std::vector<CalculatedCase> cases = {
        {10, texts({"[1", "1000", "600", "467", "395", "348", "348", "395", "467", "600", "1000", "]"}), 5620},
        {9, texts({"[1", "1000", "600", "467", "395", "348", "395", "467", "600", "1000", "]"}), 5272},
        {1, texts({"[1", "1000", "]"}), 1000},
        {2, texts({"[1", "1000", "1000", "]"}), 2000},
        {20, texts({"[1", "1000", "600", "467", "395", "348", "315", "]", "[1", "d1", "]", "[10", "300", "]", "[1", "d2",
                    "]", "[1", "300", "343", "441", "734", "]"}),
         7943},
    };
    for (const CalculatedCase& c : cases) {
        CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>(
            {named(calculatedRamp(300, 1000), "ramp"), delay(1, "A"), delay(2, "B")}));
        auto* ramp = static_cast<CStepperRampStrategyCalculatedRamp*>(
            static_cast<CStepperRampStrategyRoot*>(root.get())->getChildren()[0].get());
        ramp->setNamedStrategies("A", "B");
        // The names must be set before this call. It looks them up from the root, because the
        // delays are siblings of the ramp and not below it.
        ramp->resolveReferences(*root.get());

        Recorder recorder;
        const Outcome out = run(*ramp, c.steps, 0, &recorder);
        EXPECT_EQ(recorder.calls, c.calls) << c.steps << " steps";
        EXPECT_EQ(out.steps, 0) << c.steps << " steps";
        // The named delays take 3 µs of the motion's time only through their own counters.
        EXPECT_EQ(out.timeUs, -c.timeUs) << c.steps << " steps";
        // Without a consumer nothing is recorded, but steps and time must be counted exactly as
        // before.
        const Outcome dry = run(*ramp, c.steps, 0, nullptr);
        EXPECT_EQ(dry.steps, 0);
        EXPECT_EQ(dry.timeUs, -c.timeUs);
    }
}

TEST_F(RampGeneratorsTest, CalculatedRampHandsItsConstantPartOnInBlocksOf255)
{
    CStepperRampStrategyRef ramp(calculatedRamp(250, 2000));
    Recorder recorder;
    const Outcome out = run(*ramp.get(), 600, 0, &recorder);
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i + 1 < recorder.calls.size(); ++i) {
        if (recorder.calls[i][0] == '[' && recorder.calls[i + 1] == "250" && recorder.calls[i + 2] == "]") {
            blocks.push_back(recorder.calls[i]);
        }
    }
    // 255 + 255 + 22 makes 532 constant steps, which leaves 68 of the 600 for acceleration and
    // deceleration.
    EXPECT_EQ(blocks, texts({"[255", "[255", "[22"}));
    EXPECT_EQ(out.steps, 0);
    // Every constant block holds one step; the steps seen plus the repeats make 600.
    std::int32_t played = 0;
    std::int32_t repeat = 1;
    for (const std::string& call : recorder.calls) {
        // The repeat count of an opening bracket holds until the next one, so "[255", "250", "]"
        // adds 255 steps.
        if (call[0] == '[') repeat = std::stoi(call.substr(1));
        else if (call != "]") played += repeat;
    }
    EXPECT_EQ(played, 600);
}

// One step of 500 already leads to the fastest time, so the other 9 go into a single constant
// block and no deceleration follows: 500 + 9 * 300 = 3200 µs.
TEST_F(RampGeneratorsTest, CalculatedRampThatReachesItsFastestStepAtOnceKeepsTheStepCount)
{
    CStepperRampStrategyRef ramp(calculatedRamp(300, 500));
    Recorder recorder;
    const Outcome out = run(*ramp.get(), 10, 0, &recorder);
    EXPECT_EQ(recorder.calls, texts({"[1", "500", "]", "[9", "300", "]"}));
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(out.timeUs, -(500 + 9 * 300));
}

TEST_F(RampGeneratorsTest, CalculatedRampOfNoStepsDoesNothing)
{
    CStepperRampStrategyRef ramp(calculatedRamp(300, 1000));
    Recorder recorder;
    // The time starts at 7 to show that it comes back untouched. Not even an empty block is
    // opened, unlike the mirrored ramp, which hands on an empty one for 0 steps.
    const Outcome out = run(*ramp.get(), 0, 7, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(out.steps, 0);
    EXPECT_EQ(out.timeUs, 7);
}

TEST_F(RampGeneratorsTest, DynamicSymetricMirrorsItsRampOverTheSteps)
{
    auto* ramp = new CStepperRampStrategyDynamicSymetric;
    ramp->ramp() = {500, 400, 300};
    CStepperRampStrategyRef held(ramp);
    // Half the steps, rounded down, run up the ramp and as many run back down; what is left
    // between them repeats the last time reached. 7 steps use 7 / 2 = 3 entries and one more 300,
    // while 3 steps use only the first entry.
    const std::vector<std::pair<std::int32_t, std::vector<std::string>>> cases = {
        {7, texts({"[1", "500", "400", "300", "300", "300", "400", "500", "]"})},
        {2, texts({"[1", "500", "500", "]"})},
        {0, texts({"[1", "]"})},
        {3, texts({"[1", "500", "500", "500", "]"})},
    };
    for (const auto& [steps, calls] : cases) {
        Recorder recorder;
        const Outcome out = run(*ramp, steps, 0, &recorder);
        EXPECT_EQ(recorder.calls, calls) << steps;
        EXPECT_EQ(out.steps, 0);
    }
    EXPECT_EQ(run(*ramp, 7, 3000, nullptr).timeUs, 3000 - 2700);
}

TEST_F(RampGeneratorsTest, DynamicSymetricTracesEveryStepAtInfo)
{
    auto* ramp = new CStepperRampStrategyDynamicSymetric;
    ramp->ramp() = {500, 400};
    CStepperRampStrategyRef held(ramp);
    // The lines per step need the Info level. The channel is shared, so the level is put back
    // right after the run.
    IOPI::traceChannel().setLevel(TCSI::Level::Info);
    run(*ramp, 3, 2000, nullptr);
    IOPI::traceChannel().setLevel(TCSI::Level::Warning);
    // Each phase gets one of the 3 steps, so the entry 400 is not reached. The remaining values
    // are those after the step: 2000 - 500 = 1500.
    EXPECT_EQ(errors(), texts({"Acceleration", "index: 0 Time: 500 Remainigsteps: 2 RemainingTime: 1500", "Const",
                               "index: 0 Time: 500 Remainigsteps: 1 RemainingTime: 1000", "Deceleration",
                               "index: 0 Time: 500 Remainigsteps: 0 RemainingTime: 500"}));
}

TEST_F(RampGeneratorsTest, DynamicSymetricWithoutARampMakesNothingAndSaysSo)
{
    CStepperRampStrategyRef ramp(new CStepperRampStrategyDynamicSymetric);
    Recorder recorder;
    const Outcome out = run(*ramp.get(), 4, 0, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(out.steps, 4);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RampGeneratorsTest, DelayIsHandedOnInPiecesOfAtMost10000)
{
    // 25000 splits into two full pieces and a rest of 5000, while exactly 10000 leaves no empty
    // piece behind. Zero and negative delays give an empty block, yet the value is still
    // subtracted: -300 turns 1000 into 1300 µs.
    for (const auto& [us, calls] : std::vector<std::pair<std::int32_t, std::vector<std::string>>>{
             {25000, texts({"[1", "d10000", "d10000", "d5000", "]"})},
             {10000, texts({"[1", "d10000", "]"})},
             {0, texts({"[1", "]"})},
             {-300, texts({"[1", "]"})}}) {
        CStepperRampStrategyRef wait(delay(us));
        Recorder recorder;
        const Outcome out = run(*wait.get(), 5, 1000, &recorder);
        EXPECT_EQ(recorder.calls, calls) << us;
        EXPECT_EQ(out.steps, 5);
        EXPECT_EQ(out.timeUs, 1000 - us) << us;
        EXPECT_EQ(run(*wait.get(), 5, 1000, nullptr).timeUs, 1000 - us);
    }
}

TEST_F(RampGeneratorsTest, SimpleRampAndItsInvertedTwinReturnTheMotorToItsStart)
{
    CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>({simpleRamp({900, 700, 500})}));
    auto* inverted = new CStepperRampStrategySimpleRampInvertedDirection;
    inverted->ramp() = {900, 700, 500};
    static_cast<CStepperRampStrategyRoot*>(root.get())->appendChild(inverted);

    // The inverted ramp counts its steps backwards, so its -3 cancels the 3 of the simple ramp and
    // the root needs 0.
    EXPECT_EQ(inverted->getMinSteps(), -3);
    EXPECT_EQ(root->getMinSteps(), 0);
    Recorder recorder;
    const Outcome out = run(*root.get(), 10, 5000, &recorder);
    // The direction is turned before the inverted block and back after it, so whatever follows
    // runs the usual way again. Either pass takes 2100 µs, 4200 together.
    EXPECT_EQ(recorder.calls, texts({"[1", "900", "700", "500", "]", "~", "[1", "900", "700", "500", "]", "~"}));
    EXPECT_EQ(out.steps, 10);
    EXPECT_EQ(out.timeUs, 5000 - 4200);
    const Outcome dry = run(*root.get(), 10, 5000, nullptr);
    EXPECT_EQ(dry.steps, 10);
    EXPECT_EQ(dry.timeUs, 5000 - 4200);
}
