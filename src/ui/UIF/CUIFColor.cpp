/*
 * Holds a colour as alpha in the top byte above red, green and blue, with separate defined and
 * shown flags and a fill mode. Changes to red, green and blue keep the alpha and the other way
 * round. Reading goes through getRGB, which gives black while the colour is not shown, so isBright
 * and adjustLightness then work from black.
 */
#include "ui/UIF/CUIFColor.h"

#include <algorithm>
#include <cmath>

#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "platform/peg/PegTypes.h"

namespace UIF {

CUIFColor::CUIFColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    : m_value(std::uint32_t(a) << 24), m_defined(true), m_shown(true)
{
    setRGB(r, g, b);
}

void CUIFColor::getRGB(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    const std::uint32_t v = m_shown ? m_value : 0;
    r = static_cast<std::uint8_t>(v >> 16);
    g = static_cast<std::uint8_t>(v >> 8);
    b = static_cast<std::uint8_t>(v);
}

bool CUIFColor::isBright() const
{
    std::uint8_t r, g, b;
    getRGB(r, g, b);
    // The sum must exceed 450 of 765: (150, 150, 150) is not bright, (151, 150, 150) is.
    return int(r) + g + b > 450;
}

std::uint16_t CUIFColor::getFillFlags() const
{
    switch (m_fillMode) {
    case 1: return CF_TRANSLUCENT | CF_FILL;
    case 2: return CF_SHADED | CF_FILL;
    default: return CF_FILL;
    }
}

void CUIFColor::setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Just (0, 255, 255) and (128, 255, 255) are replaced; white passes unchanged. setRGBValue
    // skips this step, so a packed value is stored as given.
    if (g == 255 && b == 255 && (r == 0 || r == 128)) {
        r = 160;
        g = 240;
        b = 245;
    }
    setRGBValue(PegRGB(r, g, b));
}

void CUIFColor::setRGBValue(std::uint32_t value)
{
    m_value = (m_value & 0xFF000000u) | (value & 0x00FFFFFFu);
    mark();
}

void CUIFColor::setAlpha(std::uint8_t a)
{
    m_value = (m_value & 0x00FFFFFFu) | (std::uint32_t(a) << 24);
}

void CUIFColor::setFillMode(std::int32_t mode)
{
    m_fillMode = mode;
    mark();
}

void CUIFColor::setEnabled(bool shown)
{
    m_shown = shown;
    // Hiding a colour counts as defining it too.
    m_defined = true;
}

void CUIFColor::fromPegIndex(std::uint8_t index)
{
    // Without a screen there is no palette to ask, so the old value stays, as it does for a colour
    // not shown.
    if (!m_shown || !PegThing::Screen()) return;
    m_value = (m_value & 0xFF000000u) | (PegThing::Screen()->GetPaletteColor(index) & 0x00FFFFFFu);
}

namespace {

constexpr double kHlsMax = 252.0;

double hueToChannel(double m1, double m2, double hue)
{
    // The caller shifts the hue by a third either way, so one turn brings it back into 0 to 1.
    if (hue < 0.0) hue += 1.0;
    if (hue > 1.0) hue -= 1.0;
    if (hue * 6.0 < 1.0) return m1 + (m2 - m1) * hue * 6.0;
    if (hue * 2.0 < 1.0) return m2;
    if (hue * 3.0 < 2.0) return m1 + (m2 - m1) * (2.0 / 3.0 - hue) * 6.0;
    return m1;
}

}  // namespace

void CUIFColor::adjustLightness(std::int32_t delta)
{
    std::uint8_t r8 = 0, g8 = 0, b8 = 0;
    getRGB(r8, g8, b8);
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = (high + low) / 2.0;
    // Greys skip this: their hue is undefined and d would be a zero divisor.
    if (high > low) {
        const double d = high - low;
        saturation = lightness <= 0.5 ? d / (high + low) : d / (2.0 - high - low);
        if (high == r) {
            hue = (g - b) / d / 6.0;
        } else if (high == g) {
            hue = (2.0 + (b - r) / d) / 6.0;
        } else {
            hue = (4.0 + (r - g) / d) / 6.0;
        }
        if (hue < 0.0) hue += 1.0;
    }
    // delta counts in 252nds of full lightness and the result stops at black or white. Grey 100 is
    // step 99; with delta 20 it becomes 119 / 252, which is grey 120.
    lightness = std::clamp(std::round(lightness * kHlsMax) + delta, 0.0, kHlsMax) / kHlsMax;
    double nr = lightness, ng = lightness, nb = lightness;
    if (saturation > 0.0) {
        const double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
        const double m1 = 2.0 * lightness - m2;
        nr = hueToChannel(m1, m2, hue + 1.0 / 3.0);
        ng = hueToChannel(m1, m2, hue);
        nb = hueToChannel(m1, m2, hue - 1.0 / 3.0);
    }
    const auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    // Stored through setRGBValue, so the alpha is kept and setRGB's replacement does not touch the
    // result.
    setRGBValue((std::uint32_t{channel(nr)} << 16) | (std::uint32_t{channel(ng)} << 8) | channel(nb));
}

}  // namespace UIF
