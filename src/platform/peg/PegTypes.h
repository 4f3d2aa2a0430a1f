// The value types of the GUI kit: points, rectangles (signed 16-bit, both corners inclusive),
// 32-bit colours (0xAARRGGBB, the screen's own pixel format) and the brush that primitives take
// (line colour, fill colour, fill flags), and the bits of a thing's status and style words.
#pragma once

#include <algorithm>
#include <cstdint>

using COLORVAL = std::uint32_t;

struct PegPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;

    bool operator==(const PegPoint&) const = default;
};

struct PegRect {
    std::int16_t wLeft = 0;
    std::int16_t wTop = 0;
    std::int16_t wRight = -1;
    std::int16_t wBottom = -1;

    PegRect() = default;
    PegRect(int left, int top, int right, int bottom)
        : wLeft(static_cast<std::int16_t>(left)), wTop(static_cast<std::int16_t>(top)),
          wRight(static_cast<std::int16_t>(right)), wBottom(static_cast<std::int16_t>(bottom))
    {
    }
    // The rectangle of that size at the point.
    static PegRect Sized(int left, int top, int width, int height) { return PegRect(left, top, left + width - 1, top + height - 1); }

    void Set(int left, int top, int right, int bottom) { *this = PegRect(left, top, right, bottom); }
    std::int32_t Width() const { return std::int32_t(wRight) - wLeft + 1; }
    std::int32_t Height() const { return std::int32_t(wBottom) - wTop + 1; }
    bool IsEmpty() const { return wRight < wLeft || wBottom < wTop; }
    bool Contains(PegPoint p) const { return p.x >= wLeft && p.x <= wRight && p.y >= wTop && p.y <= wBottom; }
    bool Contains(int x, int y) const { return x >= wLeft && x <= wRight && y >= wTop && y <= wBottom; }
    bool Contains(const PegRect& r) const
    {
        return !r.IsEmpty() && r.wLeft >= wLeft && r.wRight <= wRight && r.wTop >= wTop && r.wBottom <= wBottom;
    }
    bool Overlap(const PegRect& r) const
    {
        return !IsEmpty() && !r.IsEmpty() && r.wLeft <= wRight && r.wRight >= wLeft && r.wTop <= wBottom && r.wBottom >= wTop;
    }
    // The common part; empty (right < left) when they do not overlap.
    PegRect operator&(const PegRect& r) const
    {
        return PegRect(std::max(wLeft, r.wLeft), std::max(wTop, r.wTop), std::min(wRight, r.wRight), std::min(wBottom, r.wBottom));
    }
    PegRect& operator&=(const PegRect& r) { return *this = *this & r; }
    // The smallest rectangle holding both; an empty one adds nothing.
    PegRect operator|(const PegRect& r) const
    {
        if (IsEmpty()) return r;
        if (r.IsEmpty()) return *this;
        return PegRect(std::min(wLeft, r.wLeft), std::min(wTop, r.wTop), std::max(wRight, r.wRight), std::max(wBottom, r.wBottom));
    }
    PegRect& operator|=(const PegRect& r) { return *this = *this | r; }
    void Shift(int dx, int dy) { *this = PegRect(wLeft + dx, wTop + dy, wRight + dx, wBottom + dy); }
    PegRect Shifted(int dx, int dy) const { return PegRect(wLeft + dx, wTop + dy, wRight + dx, wBottom + dy); }
    PegRect Shrunk(int n) const { return PegRect(wLeft + n, wTop + n, wRight - n, wBottom - n); }
    bool operator==(const PegRect&) const = default;
};

// Colour helpers for the 0xAARRGGBB format.
constexpr COLORVAL PegRGB(unsigned r, unsigned g, unsigned b)
{
    return (COLORVAL(r & 0xFF) << 16) | (COLORVAL(g & 0xFF) << 8) | COLORVAL(b & 0xFF);
}
constexpr unsigned PegRed(COLORVAL c) { return (c >> 16) & 0xFF; }
constexpr unsigned PegGreen(COLORVAL c) { return (c >> 8) & 0xFF; }
constexpr unsigned PegBlue(COLORVAL c) { return c & 0xFF; }
constexpr COLORVAL PegRGBMask = 0x00FFFFFF;

constexpr COLORVAL BLACK = PegRGB(0, 0, 0);
constexpr COLORVAL WHITE = PegRGB(255, 255, 255);
constexpr COLORVAL RED = PegRGB(255, 0, 0);
constexpr COLORVAL GREEN = PegRGB(0, 255, 0);
constexpr COLORVAL BLUE = PegRGB(0, 0, 255);
constexpr COLORVAL LIGHTGRAY = PegRGB(192, 192, 192);
constexpr COLORVAL DARKGRAY = PegRGB(128, 128, 128);

// Fill flags of a brush: no fill, plain fill, and the two looks a fill may take besides.
constexpr std::uint16_t CF_NONE = 0x0000;
constexpr std::uint16_t CF_FILL = 0x0001;
constexpr std::uint16_t CF_SHADED = 0x0010;       // 0x11: a fill that darkens from top to bottom
constexpr std::uint16_t CF_TRANSLUCENT = 0x0020;  // 0x21: a fill that lets half of what is below through

struct PegColor {
    COLORVAL uForeground = BLACK;  // lines, frames and text
    COLORVAL uBackground = WHITE;  // fills
    std::uint16_t uFlags = CF_NONE;

    PegColor() = default;
    PegColor(COLORVAL foreground, COLORVAL background, std::uint16_t flags)
        : uForeground(foreground), uBackground(background), uFlags(flags)
    {
    }
};

// Status word of a thing.
constexpr std::uint16_t PSF_VISIBLE = 0x0001;
constexpr std::uint16_t PSF_OWNS_POINTER = 0x0800;  // holds the pointer capture

// Style word of a thing: the frame its window draws (the client rectangle lies inside it).
constexpr std::uint16_t FF_NONE = 0x0001;
constexpr std::uint16_t FF_THIN = 0x0002;
constexpr std::uint16_t FF_RAISED = 0x0004;
constexpr std::uint16_t FF_MASK = 0x0007;
// A message window with an OK button.
constexpr std::uint16_t MW_OK = 0x0020;
// Things under the pointer with this bit (on themselves or an ancestor) show the hand cursor.
constexpr std::uint16_t AF_HAND_CURSOR = 0x0100;
