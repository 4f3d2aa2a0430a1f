// The colour record: its substitution, alpha, the defined and shown flags, brightness and fills.
#include <gtest/gtest.h>

#include "platform/peg/PegTesting.h"
#include "ui/UIF/CUIFColor.h"

using UIF::CUIFColor;

// Checks a colour value that holds alpha in its top byte and red, green and blue below, next to
// separate states for defined and shown. The setters and constructors are compared by the whole
// stored value, so a change that leaks into the alpha is noticed. The palette test needs the kit's
// screen and so has its own fixture.
TEST(CUIFColorTest, SetRGBSubstitutesOnlyCyanAndItsHalfRedForm)
{
    const struct {
        std::uint8_t r, g, b;
        std::uint32_t stored;
    } cases[] = {
        {0, 255, 255, 0xA0F0F5}, {128, 255, 255, 0xA0F0F5}, {128, 255, 254, 0x80FFFE}, {1, 255, 255, 0x01FFFF},
        {0, 254, 255, 0x00FEFF}, {255, 255, 255, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        CUIFColor colour(0x7F000000u);
        colour.setRGB(c.r, c.g, c.b);
        EXPECT_EQ(colour.getValue(), 0x7F000000u | c.stored) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(CUIFColor(c.r, c.g, c.b, 9).getValue(), 0x09000000u | c.stored);
    }
    CUIFColor raw;
    raw.setRGBValue(0x1200FFFF);
    EXPECT_EQ(raw.getValue(), 0x0000FFFFu) << "no substitution, alpha kept";
    EXPECT_TRUE(raw.isSet());
    EXPECT_TRUE(raw.isDefined());
}

TEST(CUIFColorTest, FlagsFollowTheSetters)
{
    CUIFColor colour;
    EXPECT_FALSE(colour.isDefined());
    EXPECT_FALSE(colour.isSet());
    colour.setAlpha(0x80);
    EXPECT_EQ(colour.getAlpha(), 0x80);
    EXPECT_FALSE(colour.isDefined()) << "alpha alone defines nothing";
    // Hiding a colour is a definite choice, so it counts as defined; setting a fill mode below
    // shows it again and leaves the alpha alone.
    colour.setEnabled(false);
    EXPECT_TRUE(colour.isDefined());
    EXPECT_FALSE(colour.isSet());
    colour.setFillMode(2);
    EXPECT_TRUE(colour.isSet());
    EXPECT_EQ(colour.getAlpha(), 0x80);

    const CUIFColor value(0xAB123456u);
    EXPECT_EQ(value.getAlpha(), 0xAB);
    EXPECT_TRUE(value.isSet());
    EXPECT_FALSE(CUIFColor(false).isSet());
    EXPECT_TRUE(CUIFColor(false).isDefined());
}

TEST(CUIFColorTest, BrightnessAndFillFlags)
{
    EXPECT_TRUE(CUIFColor(150, 150, 151).isBright());
    EXPECT_FALSE(CUIFColor(150, 150, 150).isBright());
    CUIFColor hidden(255, 255, 255);
    hidden.setEnabled(false);
    EXPECT_FALSE(hidden.isBright());
    // Starting from 1 proves that getRGB() writes zeros for a hidden colour instead of leaving the
    // arguments as they were.
    std::uint8_t r = 1, g = 1, b = 1;
    hidden.getRGB(r, g, b);
    EXPECT_EQ(r + g + b, 0);

    // Modes outside 0..2 give the same flags as mode 0.
    const std::pair<int, int> fills[] = {{0, 1}, {1, 0x21}, {2, 0x11}, {3, 1}, {-1, 1}};
    for (const auto& [mode, flags] : fills) {
        CUIFColor colour;
        colour.setFillMode(mode);
        EXPECT_EQ(colour.getFillFlags(), flags) << mode;
    }
}

class CUIFColorPaletteTest : public peg_testing::KitTest {};

TEST_F(CUIFColorPaletteTest, APaletteIndexReplacesTheColourOfAShownColourOnly)
{
    CUIFColor shown(0x55000000u);
    shown.fromPegIndex(224);
    EXPECT_EQ(shown.getValue(), 0x55000000u | screen->GetPaletteColor(224));
    CUIFColor hidden(0x00123456u);
    hidden.setEnabled(false);
    hidden.fromPegIndex(224);
    EXPECT_EQ(hidden.getValue(), 0x00123456u);
}

// (colour, delta, result): the lightness moves on a 0..252 scale, hue and saturation stay.
TEST(CUIFColorTest, AdjustLightnessMovesTheLightnessAndClampsIt)
{
    struct SCase {
        std::uint32_t rgb;
        std::int32_t delta;
        std::uint32_t result;
    };
    // First row: 250 becomes 247 on the 252 scale, less 50 is 197, which is 199 or 0xC7 back on
    // the 255 scale. Third row: 240 becomes 237, plus 40 is 277, held at 252, which is white. Pure
    // red has lightness 126, so -63 halves it and the red falls to 0x80.
    const SCase cases[] = {
        {0xFAFAFA, -50, 0xC7C7C7},
        {0x000000, -10, 0x000000},
        {0xF0F0F0, 40, 0xFFFFFF},
        {0x804020, 0, 0x804020},
        {0xFF0000, -63, 0x800000},
    };
    for (const SCase& c : cases) {
        UIF::CUIFColor colour(c.rgb | 0x12000000U);
        colour.adjustLightness(c.delta);
        EXPECT_EQ(colour.getValue() & 0xFFFFFFU, c.result) << std::hex << c.rgb;
        EXPECT_EQ(colour.getAlpha(), 0x12);
    }
}
