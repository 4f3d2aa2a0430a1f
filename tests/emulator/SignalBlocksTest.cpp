// The signal blocks: minimum, maximum and sine; the clutch that follows a turning input; the
// derivation that falls back to 0; the input that latches what happened between two reads;
// the cloned points.
#include <gtest/gtest.h>

#include "EmulatorTesting.h"
#include "io/IOPI/IDigitalIO.h"

using namespace emulator_testing;

namespace {

class SignalBlocksTest : public PointsTest {
protected:
    // The text has to define an expression with the key "block", whose value is returned. Repeated
    // calls in one test load further documents with the same keys, and top() has to answer from
    // the latest.
    double valueOf(const std::string& text)
    {
        EXPECT_TRUE(load(document(expression("x", "ConstantExpression", attribute("Value", "Float", "0")) + text)))
            << testing::PrintToString(traced());
        return top("block").peekValue();
    }
    // Limits of 0 and 0 mean no limits: the first clutch test passes them and still reaches 0.3.
    std::string clutch(const std::string& initial, const std::string& min, const std::string& max, const std::string& input = "0")
    {
        return floatingInput("declutch", "D", "0") + floatingInput("in", "In", input) +
               expression("block", "Clutch",
                          attribute("InitialValue", "Float", initial) + attribute("MinValue", "Float", min) +
                              attribute("MaxValue", "Float", max),
                          reference("InputDeclutch", "declutch") + reference("InputValue", "in"));
    }
};

std::string two(const std::string& type, const std::string& a, const std::string& b)
{
    return expression("block", type, "", constant("InputA", a) + constant("InputB", b));
}

}  // namespace

TEST_F(SignalBlocksTest, MinimumMaximumAndSinus)
{
    struct Case {
        std::string block;
        double value;
    };
    // The sine takes its input in turns and has an amplitude of one half: sin(2 * pi * 0.25) / 2 =
    // 0.5. At half a turn floating point gives nearly 0, hence the tolerance.
    const Case cases[] = {
        {two("Minimum", "3", "3"), 3},      {two("Minimum", "1", "2"), 1},
        {two("Maximum", "-1", "2"), 2},     {two("Maximum", "5", "2"), 5},
        {expression("block", "Sinus", "", constant("Input", "0.25")), 0.5},
        {expression("block", "Sinus", "", constant("Input", "0.5")), 0.0},
        {expression("block", "Sinus", "", constant("Input", "0.75")), -0.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(valueOf(c.block), c.value, 1e-12) << c.block;
}

TEST_F(SignalBlocksTest, AnEngagedClutchFollowsTheInputTheShorterWayAndHoldsWhileDeclutched)
{
    ASSERT_TRUE(load(document(clutch("0", "0", "0", "0.9"))));
    // The input's value at loading is just the point it starts from; the 0.9 is not taken over.
    EXPECT_DOUBLE_EQ(top("block").peekValue(), 0.0);
    set("in", 0.2);
    // From 0.9 to 0.2 the shorter way leads over the wrap: +0.3, not -0.7.
    EXPECT_NEAR(top("block").peekValue(), 0.3, 1e-12);
    set("in", 0.99);
    set("in", 0.01);
    // 0.2 to 0.99 is 0.21 backwards, 0.99 to 0.01 is 0.02 forwards over the wrap.
    EXPECT_NEAR(top("block").peekValue(), 0.3 - 0.21 + 0.02, 1e-12);
    set("declutch", 1);
    set("in", 0.5);
    EXPECT_NEAR(top("block").peekValue(), 0.11, 1e-12);
    // Engaged again, it goes on from where the input is now.
    set("declutch", 0);
    set("in", 0.6);
    // The move from 0.01 to 0.5 while declutched is lost; the step from 0.5 to 0.6 alone is added
    // to the 0.11.
    EXPECT_NEAR(top("block").peekValue(), 0.21, 1e-12);
}

TEST_F(SignalBlocksTest, AClutchWithLimitsStopsAtThem)
{
    ASSERT_TRUE(load(document(clutch("0.3", "0.2", "0.4"))));
    set("in", 0.2);
    // 0.3 + 0.2 would be 0.5.
    EXPECT_DOUBLE_EQ(top("block").peekValue(), 0.4);
    set("in", 0.0);
    // The step of -0.2 counts from the limit: 0.4 - 0.2 = 0.2. Had the excess been remembered, 0.5
    // - 0.2 would give 0.3.
    EXPECT_DOUBLE_EQ(top("block").peekValue(), 0.2);
}

TEST_F(SignalBlocksTest, TheDerivationGivesTheLastStepAndZeroAfterItsTimeOut)
{
    ASSERT_TRUE(load(document(floatingInput("in", "In", "0.10") +
                              expression("block", "Derivation", attribute("TimeOut", "Float", "0.05"), reference("Input", "in")))));
    set("in", 0.15);
    // The value is the plain difference, 0.15 - 0.10, not divided by any time.
    EXPECT_NEAR(top("block").peekValue(), 0.05, 1e-12);
    ticks(4);
    EXPECT_NEAR(top("block").peekValue(), 0.05, 1e-12);
    ticks(1);
    // The time-out of 0.05 s is five ticks of 10 ms, so the value holds for four and falls to 0
    // with the fifth.
    EXPECT_EQ(top("block").peekValue(), 0.0);
    // A step across the wrap is the short one.
    set("in", 0.95);
    // 0.15 to 0.95 is +0.8 directly and -0.2 over the wrap.
    EXPECT_NEAR(top("block").peekValue(), -0.2, 1e-12);
}

TEST_F(SignalBlocksTest, TheThreadPreloadInputLatchesLevelsAndEdgesBetweenReads)
{
    ASSERT_TRUE(load(document(floatingInput("in", "In", "0") +
                              point("block", "DigitalInputPointThreadPreload", "diThread", reference("Value", "in")))));
    InterruptRecorder callback;
    auto& input = as<IOPI::IDigitalInput>("diThread");
    input.setInterruptCB(&callback);
    std::int32_t value = -1;
    input.getValue(value);
    // Bit 4 stands for a low level seen since the last read.
    EXPECT_EQ(value, 4);
    set("in", 1);
    set("in", 0);
    input.getValue(value);
    // High seen (2), low seen (4), a rising edge (8) and a falling edge (16). Bit 1, the level
    // now, is missing because the input is back at 0.
    EXPECT_EQ(value, 2 + 4 + 8 + 16);
    input.getValue(value);
    // The read cleared the latches, so the pulse is reported once.
    EXPECT_EQ(value, 4);
    // The level a read leaves counts as seen in the next interval.
    set("in", 1);
    input.getValue(value);
    // The low level left by the last read gives the 4, the rise the 8, and the present high level
    // 1 and 2.
    EXPECT_EQ(value, 1 + 2 + 4 + 8);
    input.getValue(value);
    EXPECT_EQ(value, 1 + 2);
    // One interrupt for each of the three changes of the input; the reads cause none.
    EXPECT_EQ(callback.interrupts(), 3);
}

TEST_F(SignalBlocksTest, TwoClonesMakeOnePointReachableUnderThreeNames)
{
    auto clone = [](const std::string& key, const std::string& pointId) {
        // CloneOf names the key of the expression in the document, not the id of its point.
        return expression(key, "ClonedIOPoint", attribute("PointId", "String", pointId) + attribute("CloneOf", "Reference", "key"));
    };
    ASSERT_TRUE(load(document(floatingInput("in", "In", "0") + point("key", "DigitalInputPoint", "diKey", reference("Value", "in")) +
                              clone("a", "diKeyA") + clone("b", "diKeyB"))))
        << testing::PrintToString(traced());
    // Needed before the comparisons below, which two null pointers would pass as well.
    EXPECT_NE(pointNamed("diKey"), nullptr);
    EXPECT_EQ(pointNamed("diKeyA"), pointNamed("diKey"));
    EXPECT_EQ(pointNamed("diKeyB"), pointNamed("diKey"));
    // Dropping the spaces on the emulator's thread must take the clones' names away together with
    // the original's.
    emulator->run([this] { spaces.clear(); });
    EXPECT_EQ(pointNamed("diKeyA"), nullptr);
    EXPECT_EQ(pointNamed("diKey"), nullptr);
}
