/*
 * Gives a button its pressed look and draws its cut-corner frames from single lines. The state
 * index picks the aspect, drawFrame swaps in the pressed fill for the length of the drawing, and
 * the decoration derives its shades from whatever fill it is handed. Pressed sunken buttons are
 * therefore shaded from the pressed blue without colours of their own.
 */
#include "ui/UIF/CUIFButton.h"

#include <algorithm>

#include "platform/peg/PegScreen.h"
#include "ui/UIF/CUIFButtonColors.h"

namespace UIF {

namespace {

constexpr int kWideScreen = 500;

struct Segment {
    int x0, y0, x1, y1;
};

COLORVAL buttonRgbOf(const CUIFColor& colour)
{
    return colour.getValue() & PegRGBMask;
}

// Exactly 500 pixels still counts as narrow, and so does having no screen.
bool wideScreen()
{
    PegScreen* screen = PegThing::Screen();
    return screen && screen->GetXRes() > kWideScreen;
}

}  // namespace

const CUIFColor& CUIFButton::pressedFill()
{
    static const CUIFColor colour(34, 153, 255);
    return colour;
}

CUIFColor CUIFButton::darken(const CUIFColor& colour, int percent)
{
    if (!colour.isSet() || colour.getFillMode() != 0) return CUIFButtonColors::midGrey();
    std::uint8_t r, g, b;
    colour.getRGB(r, g, b);
    // Percent must lie in 0..100 to stay within a byte. The pressed blue (34, 153, 255) darkened
    // by 28 becomes (24, 110, 183).
    const auto shade = [percent](int v) { return std::uint8_t(v * (100 - percent) / 100); };
    CUIFColor out = colour;
    out.setRGB(shade(r), shade(g), shade(b));
    return out;
}

CUIFColor CUIFButton::lighten(const CUIFColor& colour, int percent)
{
    if (!colour.isSet() || colour.getFillMode() != 0) return CUIFButtonColors::lightGrey();
    std::uint8_t r, g, b;
    colour.getRGB(r, g, b);
    // The part of white that is mixed in: 60 percent gives 153, so 100 becomes 153 + 40 = 193 and
    // 255 stays 255.
    const int extra = percent * 255 / 100;
    const auto shade = [percent, extra](int v) { return std::uint8_t(extra + v * (100 - percent) / 100); };
    CUIFColor out = colour;
    out.setRGB(shade(r), shade(g), shade(b));
    return out;
}

std::int32_t CUIFButton::getStateIndex()
{
    // Without an aspect for the pressed state, the selected one stands in.
    if (isPressed() && isEnabled()) return findAspect(kPressed) ? kPressed : kSelected;
    return CUIFClickable::getStateIndex();
}

void CUIFButton::drawFrame()
{
    CUIFVisualAspect* aspect = getCurrentAspect();
    if (!aspect) return;
    // A copy, not a reference, because the aspect's fill is overwritten below and must be put back
    // at the end. A return added in between would leave the button blue after release.
    const CUIFColor kept = aspect->fillColor();
    const std::int32_t style = aspect->frameStyle();
    // Style 6 is filled while pressed even if its aspect has no fill.
    if (isPressed() && isEnabled() && (kept.isSet() || style == 6)) aspect->fillColor() = pressedFill();
    if (style >= 4 && style <= 6) {
        drawDecoration(style, aspect->fillColor());
    } else {
        CUIFClickable::drawFrame();
    }
    aspect->fillColor() = kept;
}

void CUIFButton::drawDecoration(std::int32_t style, const CUIFColor& fill)
{
    const int l = mReal.wLeft, t = mReal.wTop, r = mReal.wRight, b = mReal.wBottom;
    if (fill.isSet()) {
        // The fill stays inside the outline. On a button under three pixels wide or high shrinking
        // would cross the edges over, hence the clamping.
        PegRect inner = mReal.Shrunk(1);
        inner.wRight = std::max(inner.wRight, inner.wLeft);
        inner.wBottom = std::max(inner.wBottom, inner.wTop);
        Rectangle(inner, PegColor(fill.getValue(), fill.getValue(), fill.getFillFlags()), 0);
    }
    const auto lines = [this](const CUIFColor& colour, std::initializer_list<Segment> segments) {
        for (const Segment& s : segments) Line(s.x0, s.y0, s.x1, s.y1, buttonRgbOf(colour), 1);
    };
    const CUIFColor& white = CUIFButtonColors::white();
    const CUIFColor& dark = CUIFButtonColors::darkGrey();
    const bool wide = wideScreen();
    switch (style) {
    case 4:
        // Light on the top and left, dark on the right and bottom makes the button look raised.
        // The diagonals cut two pixels off each corner.
        lines(white, {{r - 3, t, l + 2, t}, {l + 2, t, l, t + 2}, {l, t + 2, l, b - 3}, {l, t + 3, l + 3, t}});
        lines(dark, {{r - 2, t, r, t + 2}, {r, t + 2, r, b - 2}, {r, b - 2, r - 2, b}, {r - 2, b, l + 2, b}, {l + 2, b, l, b - 2}});
        break;
    case 5:
        lines(dark, {{r - 3, t, l + 2, t}, {l + 2, t, l, t + 2}, {l, t + 2, l, b - 3}, {r - 2, t, r, t + 2}, {r, t + 2, r, b - 2},
                     {r, b - 2, r - 2, b}, {r - 2, b, l + 2, b}, {l + 2, b, l, b - 2}});
        break;
    // Style 6, as drawFrame passes only 4 to 6. The light is reversed, and wide screens get extra
    // inner lines shaded from the fill, or greys when there is none.
    default:
        if (wide) {
            lines(darken(fill, 28), {{r - 2, t + 1, l + 2, t + 1}, {l + 2, t + 1, l + 2, t + 2}, {l + 1, t + 2, l + 1, b - 2}});
            lines(darken(fill, 12), {{r - 1, t + 2, l + 3, t + 2}, {l + 2, t + 3, l + 2, b - 1}});
        }
        lines(CUIFColor(0, 0, 0), {{r, t + 2, r - 2, t}, {r - 2, t, l + 2, t}, {l + 2, t, l, t + 2}, {l, t + 2, l, b - 2}, {l, b - 2, l + 2, b}});
        lines(white, {{r, t + 3, r, b - 2}, {r, b - 2, r - 2, b}, {r - 2, b, l + 3, b}, {r, b - 3, r - 3, b}});
        if (wide) lines(lighten(fill, 60), {{r - 1, t + 3, r - 1, b - 3}, {r - 1, b - 3, r - 3, b - 1}, {r - 3, b - 1, l + 3, b - 1}});
        break;
    }
}

}  // namespace UIF
