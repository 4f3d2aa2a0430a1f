// The emulated inputs and outputs as machine packages meet them: registered under their point
// ids, the conversions of the values they read and write, the interrupts of digital inputs,
// the latches of the auto-delete input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EmulatorTesting.h"
#include "emulator/PFE/CRegistry.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"

using namespace emulator_testing;

namespace {

class EmulatedPointsTest : public PointsTest {
protected:
    // An input point of the type that reads the input expression "v", a digital output and an
    // analogue output.
    bool loadPoints(const std::string& inputType = "DigitalInputPoint", const std::string& more = "")
    {
        // "shown" reads the expression "level", so a value written to aoLevel can be read back
        // through aiShown. `more` goes into the input point alone, for attributes that its type
        // needs, such as AutoDeleteMask.
        return load(document(floatingInput("v", "V", "0") + point("in", inputType, "diIn", reference("Value", "v"), "1", more) +
                             outputPoint("out", "DigitalOutputPoint", "doOut", "5") +
                             outputPoint("level", "AnalogOutputPoint", "aoLevel", "0") +
                             point("shown", "AnalogInputPoint", "aiShown", reference("Value", "level"), "4095")));
    }
    std::int32_t readIn()
    {
        // No test expects -99, so a read that leaves its argument untouched shows up as a wrong
        // value. The check is an EXPECT because googletest's ASSERT macros cannot be used in a
        // function that returns a value.
        std::int32_t value = -99;
        EXPECT_TRUE(as<IOPI::IDigitalInput>("diIn").getValue(value));
        return value;
    }
};

}  // namespace

TEST_F(EmulatedPointsTest, PointsAreRegisteredUnderTheirPointIdsWithTheirKindsAndRanges)
{
    ASSERT_TRUE(loadPoints()) << testing::PrintToString(traced());
    // "in" is the key of the expression, not a point id, so the lookup by that name must find
    // nothing.
    EXPECT_EQ(pointNamed("in"), nullptr);
    // The conversion gives null for a point of another kind, which lets a caller test for the kind
    // it needs.
    EXPECT_EQ(IOPI::IDigitalOutput::fromIOPoint(pointNamed("diIn")), nullptr);
    EXPECT_EQ(IOPI::IDigitalInput::fromIOPoint(pointNamed("doOut")), nullptr);
    EXPECT_NE(IOPI::IAnalogOutput::fromIOPoint(pointNamed("aoLevel")), nullptr);
    EXPECT_EQ(as<IOPI::IAnalogInput>("aiShown").getRangeMax(), 4095);
    EXPECT_EQ(as<IOPI::IAnalogInput>("aiShown").getRangeMin(), 0);
    // The description is kept, not told.
    EXPECT_EQ(pointNamed("diIn")->getDescription(), "");
    EXPECT_TRUE(pointNamed("diIn")->startup() && pointNamed("diIn")->enable() && pointNamed("diIn")->disable());

    // Dropping the namespace must take its points out of the manager. That is done through the
    // emulator's runner, not directly by the test.
    emulator->run([this] { spaces.clear(); });
    EXPECT_EQ(pointNamed("diIn"), nullptr);
    EXPECT_EQ(pointNamed("aoLevel"), nullptr);
}

TEST_F(EmulatedPointsTest, ATakenPointIdRefusesTheFileAndLeavesNothingRegistered)
{
    const std::string text = document(floatingInput("v", "V", "0") + point("a", "DigitalInputPoint", "diSame", reference("Value", "v")) +
                                      point("b", "DigitalInputPoint", "diSame", reference("Value", "v")));
    EXPECT_FALSE(load(text));
    // The refusal names the line of the second point, "b", as the id was still free when "a" took
    // it.
    EXPECT_TRUE(wasTraced("fixture.xml:" + std::to_string(lineOf(text, "<Key>b</Key>")) + ": b: the point id 'diSame' is registered already"));
    emulator->run([this] { spaces.clear(); });
    // Looks for the id that "a" had registered before "b" was refused: it must be gone as well.
    EXPECT_EQ(pointNamed("diSame"), nullptr);
}

TEST_F(EmulatedPointsTest, ReadsTruncateAndKeepTheLow32BitsWritesTakeTheValueAsUnsigned)
{
    ASSERT_TRUE(loadPoints());
    struct Case {
        double value;
        std::int32_t read;
    };
    // Fractions are cut towards zero, so -2.9 reads as -2. Larger values keep their low 32 bits,
    // read as signed: 2^32 leaves 0, 2^32 - 1 is FFFFFFFF and reads as -1, and 2^31 is 80000000,
    // the smallest value. NaN and infinity read as 0.
    const Case cases[] = {{2.9, 2},
                          {-2.9, -2},
                          {4294967296.0, 0},
                          {4294967295.0, -1},
                          {2147483648.0, std::numeric_limits<std::int32_t>::min()},
                          {std::nan(""), 0},
                          {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        set("v", c.value);
        EXPECT_EQ(readIn(), c.read) << c.value;
    }
    // With all 32 bits set the expression holds 4294967295, not -1: writes do not mirror the
    // signed reads above.
    EXPECT_TRUE(as<IOPI::IDigitalOutput>("doOut").setValue(0xFFFFFFFFu));
    EXPECT_EQ(top("out").peekValue(), 4294967295.0);
    as<IOPI::IAnalogOutput>("aoLevel").setValue(1234);
    std::int32_t shown = 0;
    EXPECT_TRUE(as<IOPI::IAnalogInput>("aiShown").getValue(shown, 3));
    EXPECT_EQ(shown, 1234);
}

TEST_F(EmulatedPointsTest, AnOutputStartsFromItsStoredValueOverItsInitialValue)
{
    // Has to be stored before the namespace loads. The initial value of "out" is 5, so the 0 found
    // afterwards can come just from the store.
    ASSERT_TRUE(PFE::CRegistry::writeValue(PFE::CRegistry::expressionKey("out"), PFE::CRegistry::kValueName, 0.0));
    ASSERT_TRUE(loadPoints());
    EXPECT_EQ(top("out").peekValue(), 0.0);
    EXPECT_EQ(top("level").peekValue(), 0.0);
}

TEST_F(EmulatedPointsTest, ADigitalInputInterruptsOnEveryChangeButNotForItsFirstValue)
{
    ASSERT_TRUE(loadPoints());
    InterruptRecorder callback;
    auto& input = as<IOPI::IDigitalInput>("diIn");
    EXPECT_TRUE(input.setInterruptCB(&callback));
    // Registering the callback does not report the value the input already has.
    EXPECT_EQ(callback.interrupts(), 0);
    set("v", 1e-14);  // less than the tolerance: no change
    EXPECT_EQ(callback.interrupts(), 0);
    set("v", 1);
    set("v", 0);
    // The rise to 1 and the fall back to 0 count as one interrupt each.
    EXPECT_EQ(callback.interrupts(), 2);
    input.removeInterruptCB(&callback);
    set("v", 1);
    EXPECT_EQ(callback.interrupts(), 2);
}

TEST_F(EmulatedPointsTest, AutoDeleteBitsReadAsOneOnceAfterEachChangeThatShowedThem)
{
    // Mask 1 makes bit 0 the one that is cleared by reading; bit 1 lies outside it.
    ASSERT_TRUE(loadPoints("DigitalInputPointWithAutoDelete", attribute("AutoDeleteMask", "UnsignedInteger", "1")));
    InterruptRecorder callback;
    as<IOPI::IDigitalInput>("diIn").setInterruptCB(&callback);
    // A pulse between two reads is seen once.
    set("v", 1);
    set("v", 0);
    // The value is 0 again by now, but the latch still holds the 1 of the pulse. Reading it clears
    // the latch, so the next read gives 0.
    EXPECT_EQ(readIn(), 1);
    EXPECT_EQ(readIn(), 0);
    // A level that stays is seen once, until it changes again.
    set("v", 1);
    EXPECT_EQ(readIn(), 1);
    EXPECT_EQ(readIn(), 0);
    EXPECT_EQ(readIn(), 0);
    set("v", 3);
    // The change from 1 to 3 shows bit 0 anew, so it reads as 1 once more. The following read has
    // lost it and gives 2, the bit outside the mask.
    EXPECT_EQ(readIn(), 3);
    EXPECT_EQ(readIn(), 2);
    // Bits outside the mask read as the value.
    set("v", 2);
    EXPECT_EQ(readIn(), 2);
    // The value changed five times (1, 0, 1, 3, 2), yet this type of input calls no interrupt,
    // unlike the plain digital input.
    EXPECT_EQ(callback.interrupts(), 0);
}
