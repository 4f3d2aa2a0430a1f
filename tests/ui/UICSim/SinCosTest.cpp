// The integer sine and cosine of whole degrees: the quarter-wave table (1024 x sin rounded, with
// seven entries one lower), the four quadrants and the exact axis points, null outputs, and the
// reduction of any computed angle to the 16 bits it takes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "ui/UICSim/SinCos.h"

using UICSim::degreesToAngle;
using UICSim::getSinCos;

TEST(SinCosTest, TheTableIsTheRoundedSineExceptSevenEntriesOneLower)
{
    const std::set<int> lower = {46, 47, 49, 55, 67, 86, 87};
    for (int i = 0; i <= 90; ++i) {
        const int rounded = static_cast<int>(std::lround(1024.0 * std::sin(i * M_PI / 180.0)));
        EXPECT_EQ(UICSim::sinTableEntry(i), rounded - (lower.count(i) ? 1 : 0)) << i;
        // The first quadrant reads the table both ways.
        std::int16_t s = 0, c = 0;
        getSinCos(static_cast<std::int16_t>(i), &s, &c);
        EXPECT_EQ(s, UICSim::sinTableEntry(i)) << i;
        EXPECT_EQ(c, UICSim::sinTableEntry(90 - i)) << i;
    }
    EXPECT_EQ(UICSim::sinTableEntry(1), 18);
    EXPECT_EQ(UICSim::sinTableEntry(30), 512);
    EXPECT_EQ(UICSim::sinTableEntry(89), 1024);
}

TEST(SinCosTest, QuadrantsAxesAndAnglesOutsideOneTurn)
{
    struct Case {
        int angle;
        int sine;
        int cosine;
    };
    const Case cases[] = {
        {0, 0, 1024},      {90, 1024, 0},    {180, 0, -1024}, {270, -1024, 0}, {360, 0, 1024},   {-90, -1024, 0},
        {450, 1024, 0},    {-1, -18, 1024},  {46, 736, 711},  {120, 887, -512}, {210, -512, -887}, {300, -887, 512},
        {-360, 0, 1024},   {-32768, -143, 1014}, {32767, 125, 1016},
    };
    for (const Case& c : cases) {
        std::int16_t s = 1, co = 1;
        getSinCos(static_cast<std::int16_t>(c.angle), &s, &co);
        EXPECT_EQ(s, c.sine) << c.angle;
        EXPECT_EQ(co, c.cosine) << c.angle;
    }
    // Either output may be left out.
    std::int16_t only = 0;
    getSinCos(46, &only, nullptr);
    EXPECT_EQ(only, 736);
    getSinCos(46, nullptr, &only);
    EXPECT_EQ(only, 711);
    getSinCos(46, nullptr, nullptr);
}

TEST(SinCosTest, ComputedAnglesAreReducedBeforeTheyBecomeSixteenBits)
{
    EXPECT_EQ(degreesToAngle(90.0), 90);
    EXPECT_EQ(degreesToAngle(180.9), 180);
    EXPECT_EQ(degreesToAngle(-10.5), -10);
    EXPECT_EQ(degreesToAngle(450.0), 90);
    // A hand wheel that counts turns: 1e9 degrees keep their direction.
    EXPECT_EQ(degreesToAngle(1e9), 280);
    EXPECT_EQ(degreesToAngle(-1e9), -280);
    EXPECT_EQ(degreesToAngle(1e300), static_cast<std::int16_t>(std::trunc(std::fmod(1e300, 360.0))));
    EXPECT_EQ(degreesToAngle(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(degreesToAngle(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(degreesToAngle(-std::numeric_limits<double>::infinity()), 0);
}
