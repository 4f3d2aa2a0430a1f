/*
 * Checks the numeric helpers against tables of inputs and results: rounding to a step, bringing
 * angles into range, comparing with tolerances, pi and degrees, and rotating points. Many of the
 * helpers change their arguments in place, so the tests pass local copies of the table values and
 * compare those afterwards. Rounding and relative equality run each row through both the float and
 * the double variant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "serialisation/BTI/NumericFunctions.h"

namespace {

struct RoundCase {
    double value;
    double step;
    double expected;
};

// googletest finds this by argument-dependent lookup and uses it to print a failing row, so it
// must stay in the namespace of RoundCase.
void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.value << " step " << c.step;
}

class RoundToStepTest : public testing::TestWithParam<RoundCase> {};

}  // namespace

TEST_P(RoundToStepTest, FloatAndDoubleAgree)
{
    const auto& c = GetParam();
    float f = static_cast<float>(c.value);
    BTI::roundToStep(f, static_cast<float>(c.step));
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.expected));
    double d = c.value;
    BTI::roundToStepDouble(d, c.step);
    EXPECT_DOUBLE_EQ(d, c.expected);
}

// Halves go away from zero: 2.75 / 0.5 = 5.5 becomes 6 steps, so 3.0, and -2.75 gives -3.0. A step
// of zero or below counts as 1, so 2.5 becomes 3 and 2.4 becomes 2.
INSTANTIATE_TEST_SUITE_P(Table, RoundToStepTest,
                         testing::Values(RoundCase{2.6, 0.5, 2.5}, RoundCase{-2.6, 0.5, -2.5},
                                         RoundCase{2.75, 0.5, 3.0}, RoundCase{-2.75, 0.5, -3.0},
                                         RoundCase{2.5, 0, 3.0}, RoundCase{-2.5, 0, -3.0},
                                         RoundCase{2.4, -1, 2.0}, RoundCase{17, 5, 15},
                                         RoundCase{0, 0.1, 0}));

TEST(NumericFunctionsTest, NormalizeAngleTable)
{
    // Whole turns are removed until the angle lies within -360 to 360, and the sign is kept. A
    // full turn stays a full turn: 720 ends at 360, not 0.
    const struct {
        double in, out;
    } cases[] = {{-725, -5}, {720, 360}, {360, 360}, {-360, -360}, {725, 5}, {-1080, -360},
                 {10, 10}, {-10, -10}, {0, 0}};
    for (const auto& c : cases) {
        double a = c.in;
        BTI::normalizeAngle(a);
        EXPECT_DOUBLE_EQ(a, c.out) << "input " << c.in;
    }
    // At this size subtracting 360 leaves a double unchanged, so repeated subtraction would never
    // come to an end.
    double huge = 1e300;
    BTI::normalizeAngle(huge);  // must not loop forever
    EXPECT_LE(std::fabs(huge), 360.0);
}

TEST(NumericFunctionsTest, RelativeEqualityTable)
{
    // Either test is enough: the difference is within abs, or the difference divided by the
    // smaller magnitude is within rel. In the last row 1/100 = 0.01 exceeds 0.00995, while
    // dividing by 101 would give 0.0099 and pass.
    const struct {
        float a, b, rel, abs;
        bool expected;
    } cases[] = {
        {100, 101, 0.02f, 0.5f, true},   // 1/100 = 0.01
        {100, 103, 0.02f, 0.5f, false},  // 3/100
        {0, 1e-9f, 0.5f, 0, false},      // divides by 0
        {0, 0, 0, 0, true},              // absolute test passes
        {1.0f, 1.2f, 0, 0.25f, true},
        {-100, -101, 0.02f, 0, true},
        {101, 100, 0.00995f, 0, false},  // divides by the smaller magnitude: 1/100
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BTI::isNearlyEqualRelative(c.a, c.b, c.rel, c.abs), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(BTI::isNearlyEqualRelativeDouble(c.a, c.b, c.rel, c.abs), c.expected) << c.a << " " << c.b;
    }
    EXPECT_TRUE(BTI::isNearlyEqual(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(BTI::isNearlyEqual(1.0f, 1.1f, 0.1f));  // strictly below the tolerance
    // These values are exact in binary, so the difference equals the tolerance without any
    // rounding error.
    EXPECT_FALSE(BTI::isNearlyEqualDouble(1.0, 2.0, 1.0));
}

TEST(NumericFunctionsTest, PiAndAngles)
{
    double p = 0;
    BTI::getPi(p);
    EXPECT_DOUBLE_EQ(p, std::acos(-1.0));
    EXPECT_EQ(BTI::pi(), p);
    double a = 180;
    BTI::degreesToRadians(a);
    EXPECT_DOUBLE_EQ(a, p);
    EXPECT_EQ(BTI::fabsf(-2.5f), 2.5f);
}

TEST(NumericFunctionsTest, RotationIsCounterClockwise)
{
    double x = 1, y = 0;
    BTI::rotatePoint(x, y, 90);
    // The cosine of 90 degrees computed from a rounded pi is tiny but not exactly zero, so a small
    // tolerance is needed.
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    // Each coordinate is rounded to the nearest integer: 3 turned by 45 degrees gives 2.12 on both
    // axes and so 2, and 1 turned by 60 gives 0.5 and 0.87, both becoming 1.
    const struct {
        std::int32_t x, y;
        double angle;
        std::int32_t ex, ey;
    } cases[] = {{10, 0, 90, 0, 10}, {10, 0, 180, -10, 0}, {10, 0, -90, 0, -10},
                 {3, 0, 45, 2, 2}, {-3, 0, 45, -2, -2}, {1, 0, 60, 1, 1}};
    for (const auto& c : cases) {
        std::int32_t rx = c.x, ry = c.y;
        BTI::rotatePointRounded(rx, ry, c.angle);
        EXPECT_EQ(rx, c.ex) << c.x << "," << c.y << " by " << c.angle;
        EXPECT_EQ(ry, c.ey) << c.x << "," << c.y << " by " << c.angle;
    }
}
