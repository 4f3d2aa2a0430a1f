// The foot-control and slider observers of the speed sensor: the ranges of the raw pedal
// values with the published pedal position, the forward scale on an input whose minimum is
// not 0 (the forward range then spans the input's range less its minimum), the slider's calibration and dead band, and a machine without a slider.
#include "SpeedSensorTesting.h"

using namespace mss_testing;

namespace {

using Strings = std::vector<std::string>;
using FootControl = Sensor::CFootControlSensorObserver;

// Raw 140 lies halfway between 105 and 175: 35 * 255 / 70 is 127 after truncation, published as
// 127 * 100 / 255 = 49. Values in the gaps between ranges give range -1 and publish nothing.
TEST_F(SpeedSensorTest, EachRawPedalValueFallsIntoItsRangeAndPublishesThePosition)
{
    ASSERT_TRUE(start());
    recordNotices({141});
    const struct {
        std::uint32_t raw;
        std::int32_t range;
        std::uint32_t value;
        const char* published;  // null: nothing
    } cases[] = {
        {0, 0, 0, "0"},      {4, 0, 0, "0"},     {5, -1, 5, nullptr},  {39, -1, 39, nullptr}, {40, 2, 0, "-1"},
        {54, 2, 0, "-1"},    {55, -1, 0, nullptr}, {79, -1, 0, nullptr}, {80, 3, 0, "0"},      {105, 3, 0, "0"},
        {140, 3, 127, "49"}, {175, 3, 255, "100"}, {255, 3, 255, "100"},
    };
    for (const auto& c : cases) {
        FootControl::CReading reading{};
        onMss([&] { reading = sensor().getFootControlObserver()->classify(c.raw); });
        EXPECT_EQ(reading.range, c.range) << c.raw;
        EXPECT_EQ(reading.value, c.value) << c.raw;
        EXPECT_EQ(published(141), c.published != nullptr ? Strings{std::string("141 ") + c.published} : Strings{}) << c.raw;
    }
}

// With a minimum of 20 the scale ends at 255 - 20 = 235, so raw 140 gives 35 * 235 / 70 = 117. The
// pedal limits 105 and 175 stay where they were.
TEST_F(SpeedSensorTest, AnInputMinimumAbove0IsSubtractedOnce)
{
    pedal.minimum = 20;
    ASSERT_TRUE(start());
    for (const auto& [raw, value] : {std::pair{105u, 0u}, std::pair{140u, 117u}, std::pair{175u, 235u}, std::pair{255u, 235u}}) {
        std::uint32_t scaled = 0;
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const std::uint32_t input = raw;
        onMss([&] { scaled = sensor().getFootControlObserver()->scaleForward(input); });
        EXPECT_EQ(scaled, value) << raw;
    }
}

class CorrectedSliderTest : public SpeedSensorTest {
    std::string calibrationText() override
    {
        std::string text = shipped("SRC_CALIBRATION_SSU1.xml");
        // Each pass finds the first zero still left, as a replaced entry no longer matches. The 13
        // is the length of the searched text.
        for (int i = 0; i < 2; ++i) {
            const std::size_t at = text.find("<Def>0 </Def>");
            text.replace(at, 13, "<Def>10 </Def>");
        }
        return text;
    }
};

TEST_F(CorrectedSliderTest, TheCorrectionsCutDeadZonesOffBothEndsOfTheSlider)
{
    ASSERT_TRUE(start());
    // The usable span runs from 10 to 245, so raw 127 maps to 117 * 255 / 235 = 126.
    for (const auto& [raw, mapped] : {std::pair{0u, 0u}, std::pair{9u, 0u}, std::pair{10u, 0u}, std::pair{127u, 126u},
                                      std::pair{245u, 255u}, std::pair{255u, 255u}}) {
        std::uint32_t value = 0;
        const std::uint32_t input = raw;
        onMss([&] { value = sensor().getSliderObserver()->map(input); });
        EXPECT_EQ(value, mapped) << raw;
    }
}

TEST_F(SpeedSensorTest, ASliderMoveOf3OrLessIsNeitherReportedNorPublished)
{
    ASSERT_TRUE(start());
    recordNotices({156});
    activate();
    EXPECT_EQ(published(156), Strings{"156 100"});
    // The move is measured from the last reported value, not the last one seen: 252 is 3 below 255
    // and ignored, then 251 is 4 below 255 and reported as 98.
    for (const auto& [raw, seen] : {std::pair{252, ""}, std::pair{251, "156 98"}, std::pair{249, ""}, std::pair{128, "156 50"}}) {
        slider.value = raw;
        tick(200ms);
        EXPECT_EQ(published(156), *seen != 0 ? Strings{seen} : Strings{}) << raw;
    }
}

class NoSliderTest : public SpeedSensorTest {
    bool withSlider() override { return false; }
};

TEST_F(NoSliderTest, WithoutASliderItsPositionIs100AndThePedalAloneSetsTheSpeed)
{
    // Recording begins before start() because the fixed 100 is already published during it.
    recordNotices({156});
    ASSERT_TRUE(start());
    EXPECT_EQ(published(156), Strings{"156 100"});
    armSecurity();
    activate();
    tick(500ms);
    // Empties the commands left from activation, so the next check sees only the pedal's.
    sent();
    setPedal(140);
    EXPECT_EQ(sent(), Strings{"1 49"});
}

}  // namespace
