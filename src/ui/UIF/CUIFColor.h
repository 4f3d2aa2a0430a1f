// The colour value of the UI framework: a 32-bit colour (alpha in the top byte, then red, green
// and blue) that also records whether it was specified at all (defined) and whether it is drawn
// (shown), so that a visual style copies only what was specified and an aspect can state that a
// part is absent. A fill mode selects the screen's special fills. A plain value.
#pragma once

#include <cstdint>

namespace UIF {

class CUIFColor {
public:
    // Undefined and not shown.
    CUIFColor() = default;
    // The value unchanged; defined and shown.
    explicit CUIFColor(std::uint32_t value) : m_value(value), m_defined(true), m_shown(true) {}
    // Value 0, defined; shown as given.
    explicit CUIFColor(bool shown) : m_defined(true), m_shown(shown) {}
    // Defined and shown, through setRGB (with its substitution).
    CUIFColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0);

    std::uint32_t getValue() const { return m_value; }
    std::uint8_t getAlpha() const { return static_cast<std::uint8_t>(m_value >> 24); }
    std::int32_t getFillMode() const { return m_fillMode; }
    bool isSet() const { return m_shown; }
    bool isDefined() const { return m_defined; }
    // All three 0 when not shown.
    void getRGB(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    // red + green + blue above 450.
    bool isBright() const;
    // Moves the lightness of the hue/lightness/saturation form (each 0 to 252) by delta,
    // clamped to 0..252; hue, saturation and alpha stay.
    void adjustLightness(std::int32_t delta);
    // The kit's brush flags of a fill: 0x21 for fill mode 1, 0x11 for 2, else 1.
    std::uint16_t getFillFlags() const;

    // Keeps alpha. Cyan (0, 255, 255) and (128, 255, 255) are stored as (160, 240, 245).
    void setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // The low 24 bits, no substitution; keeps alpha.
    void setRGBValue(std::uint32_t value);
    // The top byte only; defined and shown stay.
    void setAlpha(std::uint8_t a);
    void setFillMode(std::int32_t mode);
    // false defines the colour as explicitly absent.
    void setEnabled(bool shown);
    // Only when shown: red, green and blue of the screen's palette entry (nothing without a
    // screen).
    void fromPegIndex(std::uint8_t index);

private:
    void mark()
    {
        m_defined = true;
        m_shown = true;
    }

    std::uint32_t m_value = 0;
    bool m_defined = false;
    bool m_shown = false;
    std::int32_t m_fillMode = 0;
};

}  // namespace UIF
