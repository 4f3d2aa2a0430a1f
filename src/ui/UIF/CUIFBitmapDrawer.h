// A pixel toolbox over 32-bit pixels (0xAARRGGBB) beside the kit's drawing: views that draw
// stitches let the kit draw and then post-process the pixels (raised edges, smoothing, a key
// colour replaced, thin lines). A drawer works over a 32-bit bitmap or a rectangle of the
// screen's drawing buffer (clipped to the screen); it owns no pixels, only its table of row
// pointers and two scratch rows, made when it is constructed (each drawer has its own, so
// drawers never retarget each other, and nothing is allocated while drawing). At most 1000
// pixels either way (more is a failed check); an empty area gives a drawer that does nothing.
//
// pasteBitmap puts one bitmap into another at an offset (the animated GIF's frames).
// Window thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegTypes.h"

class PegScreen;

namespace UIF {

class CUIFBitmapDrawer {
public:
    static constexpr std::int32_t kMaxSide = 1000;

    // A failed check for null or more than 1000 pixels either way.
    explicit CUIFBitmapDrawer(PegBitmap* bitmap);
    CUIFBitmapDrawer(PegScreen* screen, const PegRect& rect);
    virtual ~CUIFBitmapDrawer();
    CUIFBitmapDrawer(const CUIFBitmapDrawer&) = delete;
    CUIFBitmapDrawer& operator=(const CUIFBitmapDrawer&) = delete;

    std::int16_t width() const { return m_width; }
    std::int16_t height() const { return m_height; }

    // The kernel 0 1 0 / 1 4 1 / 0 1 0 over 8, from the pixels before the pass; the border stays.
    void smooth();
    // Around each key pixel: the light colour above and left, the dark one right and below,
    // blended by the colour's top byte (the old pixel's share).
    void outline(COLORVAL key, COLORVAL lightColour, COLORVAL darkColour);
    void shadeEdges(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL upperLeftColour,
                    COLORVAL lowerRightColour);
    void drawLine(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, COLORVAL colour);
    void replaceColor(COLORVAL from, COLORVAL to);
    void edgeUpperLeft(COLORVAL key, COLORVAL keep, COLORVAL colour);
    void edgeUpperLeftOnWhite(COLORVAL colour);
    void edgeUpperLeft2(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL colour);
    void edgeLowerRight(COLORVAL key, COLORVAL keep, COLORVAL colour);
    void edgeLowerRightOnWhite(COLORVAL colour);
    void edgeLowerRight2(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL colour);

    // Two 8-bit bitmaps: the part of the source inside the destination is copied (its
    // transparent index skipped); otherwise the kit draws the source onto the destination.
    static void pasteBitmap(PegBitmap* destination, std::int16_t x, std::int16_t y, const PegBitmap* source);

private:
    struct Keys;
    void upperLeft(const Keys& keys, COLORVAL colour);
    void lowerRight(const Keys& keys, COLORVAL colour);
    COLORVAL& at(std::int32_t row, std::int32_t column) { return m_rows[std::size_t(row)][column]; }

    std::vector<COLORVAL> m_scratch1;
    std::vector<COLORVAL> m_scratch2;
    std::int16_t m_height = 0;
    std::vector<COLORVAL*> m_rows;
    std::int16_t m_width = 0;
};

}  // namespace UIF
