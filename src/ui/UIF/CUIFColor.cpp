#include "ui/UIF/CUIFColor.h"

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
    m_defined = true;
}

void CUIFColor::fromPegIndex(std::uint8_t index)
{
    if (!m_shown || !PegThing::Screen()) return;
    m_value = (m_value & 0xFF000000u) | (PegThing::Screen()->GetPaletteColor(index) & 0x00FFFFFFu);
}

}  // namespace UIF
