// Two-finger touch into gestures: zoom with the ratio of distances, rotation with 0 for its
// first two messages, pan with the finger distance, a quick tap, and the position between the
// fingers with its movement.
#include <gtest/gtest.h>

#include "ui/UUIWin32/CGestureDecoder.h"

using UUIWin32::CGestureDecoder;

namespace {

std::vector<std::uint16_t> types(const std::vector<PegMessage>& messages)
{
    std::vector<std::uint16_t> out;
    for (const PegMessage& m : messages) out.push_back(m.wType);
    return out;
}

void append(std::vector<PegMessage>& all, const std::vector<PegMessage>& more)
{
    all.insert(all.end(), more.begin(), more.end());
}

}  // namespace

TEST(GestureDecoderTest, FingersMovingApartZoomWithTheRatioOfTheirDistances)
{
    CGestureDecoder g;
    std::vector<PegMessage> all;
    append(all, g.fingerDown(1, 100, 100, 0));
    append(all, g.fingerDown(2, 200, 100, 0));
    append(all, g.fingerMotion(2, 220, 100));  // 120: a zoom begins
    append(all, g.fingerMotion(2, 340, 100));  // 240: twice the distance
    // Lifting the first finger ends the gesture; the second one lifted adds no message, as the
    // exact list shows.
    append(all, g.fingerUp(1, 100, 100, 500));
    append(all, g.fingerUp(2, 340, 100, 500));
    ASSERT_EQ(types(all), (std::vector<std::uint16_t>{PM_ZOOM_BEGIN, PM_ZOOM, PM_ZOOM_END}));
    EXPECT_FLOAT_EQ(all[0].fData(), 1.0f);
    // 240 / 120 = 2: the ratio is taken from the distance at which the zoom began, not from the
    // 100 of the first touch.
    EXPECT_FLOAT_EQ(all[1].fData(), 2.0f);
    EXPECT_EQ(all[1].Point.x, 220);
    EXPECT_EQ(all[1].Dx(), 60) << "the middle moved from 160 to 220";
}

TEST(GestureDecoderTest, ATurnRotatesWithZeroForTheFirstTwoMessages)
{
    CGestureDecoder g;
    std::vector<PegMessage> all;
    append(all, g.fingerDown(1, 100, 100, 0));
    append(all, g.fingerDown(2, 200, 100, 0));
    // The second finger circles the first at a distance of about 100, so the ratio stays near 1
    // and no zoom begins. Since y grows downwards, a falling y turns counter-clockwise.
    append(all, g.fingerMotion(2, 197, 79));   // about 12.2 degrees: begins
    append(all, g.fingerMotion(2, 182, 43));   // about 35 degrees
    append(all, g.fingerMotion(2, 150, 100 - 86.6));  // 60 degrees
    append(all, g.fingerUp(2, 150, 13, 900));
    ASSERT_EQ(types(all), (std::vector<std::uint16_t>{PM_ROTATE_BEGIN, PM_ROTATE, PM_ROTATE, PM_ROTATE_END}));
    EXPECT_FLOAT_EQ(all[0].fData(), 0.0f);
    EXPECT_FLOAT_EQ(all[1].fData(), 0.0f);
    // In degrees: 60 - 34.8 is about 25, the step from one message to the next and not the whole
    // turn.
    EXPECT_NEAR(all[2].fData(), 25.0, 1.0) << "counter-clockwise, since the previous message";
}

TEST(GestureDecoderTest, BothFingersMovingPanWithTheirDistance)
{
    CGestureDecoder g;
    std::vector<PegMessage> all;
    append(all, g.fingerDown(7, 100, 100, 0));
    append(all, g.fingerDown(8, 150, 100, 0));
    // The fingers move in turn, 2 pixels each. In between, the distance is at most about 50.04 and
    // the tilt about 2.3 degrees, too little to become a zoom or a rotation.
    for (int i = 1; i <= 10; ++i) {
        append(all, g.fingerMotion(7, 100, 100 + 2 * i));
        append(all, g.fingerMotion(8, 150, 100 + 2 * i));
    }
    append(all, g.fingerUp(7, 100, 120, 800));
    const std::vector<std::uint16_t> seen = types(all);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), PM_PAN_BEGIN);
    EXPECT_EQ(seen.back(), PM_PAN_END);
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], PM_PAN);
    // The message before the last is the final pan, with both fingers at y 120 and 50 apart. The
    // size check above keeps this index valid.
    EXPECT_FLOAT_EQ(all[all.size() - 2].fData(), 50.0f);
    EXPECT_EQ(all[all.size() - 2].Point.y, 120);
}

TEST(GestureDecoderTest, TwoFingersLiftedSoonWithoutMovingTapAndOneFingerDoesNothing)
{
    CGestureDecoder g;
    EXPECT_TRUE(g.fingerDown(1, 10, 10, 0).empty());
    EXPECT_TRUE(g.fingerMotion(1, 60, 60).empty()) << "one finger is left to the mouse";
    EXPECT_TRUE(g.fingerDown(2, 100, 10, 100).empty());
    // The tap comes with the first finger lifted, 150 ms after the second touched. The way the
    // first finger went alone does not spoil it.
    const std::vector<PegMessage> tap = g.fingerUp(1, 60, 60, 250);
    ASSERT_EQ(types(tap), (std::vector<std::uint16_t>{PM_TWO_FINGER_TAP}));
    EXPECT_TRUE(g.fingerUp(2, 100, 10, 260).empty());
    // New finger ids after a finished tap start afresh. This time 400 ms pass before the first
    // finger is lifted.
    g.fingerDown(3, 10, 10, 1000);
    g.fingerDown(4, 100, 10, 1000);
    EXPECT_TRUE(g.fingerUp(3, 10, 10, 1400).empty()) << "too slow for a tap";
}
