/*
 * Post-processes 32-bit pixels in place through a table of row pointers that the constructors
 * build over a bitmap or a clipped screen area. Each pass walks that table by row and column
 * counted from the area's own corner, and its result is what the next pass reads, so the order of
 * calls matters. A constructor that finds nothing to work on leaves width, height and table empty,
 * and the loops of the passes then do not run. The edge passes share one description of key and
 * protected pixels and choose their scan direction so that painted pixels are not taken for keys.
 * Pasting is separate: it is static and also handles 8-bit bitmaps.
 */
#include "ui/UIF/CUIFBitmapDrawer.h"

#include <algorithm>
#include <cstdlib>

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"

namespace UIF {

namespace {

// Compared with whole pixels, top byte included, so a pixel of 0xFFFFFFFF does not count as white.
constexpr COLORVAL kWhite = 0x00FFFFFF;

// Mixes one 8-bit channel, where a is the share of d out of 255. Both products are cut down
// separately, so the sum stays within 255 but can fall one short: d 200, c 100, a 64 gives 50 + 74
// = 124.
COLORVAL channelMix(COLORVAL d, COLORVAL c, std::uint32_t a, int shift)
{
    const std::uint32_t dc = (d >> shift) & 0xFF;
    const std::uint32_t cc = (c >> shift) & 0xFF;
    return ((dc * a / 255 + cc * (255 - a) / 255) & 0xFF) << shift;
}

// A colour written over a pixel, the colour's top byte being the old pixel's share.
COLORVAL blend(COLORVAL d, COLORVAL c)
{
    const std::uint32_t a = c >> 24;
    // A top byte of 0 means the old pixel keeps no share, so the colour replaces it outright.
    // Either way the stored pixel has a top byte of 0.
    if (a == 0) return c;
    return channelMix(d, c, a, 16) | channelMix(d, c, a, 8) | channelMix(d, c, a, 0);
}

}  // namespace

// Which pixels count as keys and which may not be changed by an edge pass.
struct CUIFBitmapDrawer::Keys {
    // Two slots each for colours that trigger painting and for colours that are merely left alone;
    // a pass with a single key puts it in both slots.
    COLORVAL keys[2];
    COLORVAL kept[2];
    // When set, the colour slots are ignored: each non-white pixel is both key and protected, so
    // painting lands on white pixels alone.
    bool onWhite = false;

    bool isKey(COLORVAL c) const { return onWhite ? c != kWhite : c == keys[0] || c == keys[1]; }
    // Keys are protected too, otherwise a pass would eat into the shape whose edge it draws.
    bool isProtected(COLORVAL c) const { return onWhite ? c != kWhite : isKey(c) || c == kept[0] || c == kept[1]; }
};

CUIFBitmapDrawer::CUIFBitmapDrawer(PegBitmap* bitmap)
{
    QEL_ASSERT(bitmap != nullptr);
    QEL_ASSERT(bitmap->wWidth <= kMaxSide && bitmap->wHeight <= kMaxSide);
    // Only 32-bit pixels can be worked on.
    if (bitmap->wWidth == 0 || bitmap->wHeight == 0 || !bitmap->pStart || bitmap->uBitsPix != 32) return;
    // Set only after the checks, so an unusable bitmap leaves a drawer of size 0.
    m_width = static_cast<std::int16_t>(bitmap->wWidth);
    m_height = static_cast<std::int16_t>(bitmap->wHeight);
    m_rows.resize(std::size_t(m_height));
    // Rows are taken to be packed, each starting m_width pixels after the last. The pointers lead
    // into the bitmap's own memory, which must outlive the drawer.
    for (std::int32_t i = 0; i < m_height; ++i) m_rows[std::size_t(i)] = bitmap->Pixels32() + i * m_width;
    m_scratch1.resize(std::size_t(m_width));
    m_scratch2.resize(std::size_t(m_width));
}

CUIFBitmapDrawer::CUIFBitmapDrawer(PegScreen* screen, const PegRect& rect)
{
    QEL_ASSERT(screen != nullptr);
    // The rectangle's right and bottom are inclusive. A rect from -10 to 19 is clipped to 0..19,
    // 20 pixels wide, and column 0 of the drawer is then screen column 0, not -10.
    const std::int32_t left = std::max<std::int32_t>(rect.wLeft, 0);
    const std::int32_t top = std::max<std::int32_t>(rect.wTop, 0);
    const std::int32_t right = std::min<std::int32_t>(rect.wRight, screen->GetXRes() - 1);
    const std::int32_t bottom = std::min<std::int32_t>(rect.wBottom, screen->GetYRes() - 1);
    if (right < left || bottom < top) return;
    QEL_ASSERT(right - left + 1 <= kMaxSide && bottom - top + 1 <= kMaxSide);
    m_width = static_cast<std::int16_t>(right - left + 1);
    m_height = static_cast<std::int16_t>(bottom - top + 1);
    m_rows.resize(std::size_t(m_height));
    for (std::int32_t i = 0; i < m_height; ++i) m_rows[std::size_t(i)] = screen->GetDrawingRow(top + i) + left;
    m_scratch1.resize(std::size_t(m_width));
    m_scratch2.resize(std::size_t(m_width));
}

CUIFBitmapDrawer::~CUIFBitmapDrawer() = default;

void CUIFBitmapDrawer::smooth()
{
    if (m_height < 1) return;
    // Rows are overwritten as the pass goes down, so the unsmoothed row above and the current row
    // are kept as copies; the row below is still untouched and is read directly.
    COLORVAL* above = m_scratch1.data();
    COLORVAL* current = m_scratch2.data();
    std::copy_n(m_rows[0], m_width, above);
    for (std::int32_t i = 1; i <= m_height - 2; ++i) {
        std::copy_n(m_rows[std::size_t(i)], m_width, current);
        if (m_width < 3) return;
        const COLORVAL* below = m_rows[std::size_t(i) + 1];
        COLORVAL* out = m_rows[std::size_t(i)];
        for (std::int32_t j = 1; j <= m_width - 2; ++j) {
            COLORVAL result = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto c = [shift](COLORVAL p) { return (p >> shift) & 0xFF; };
                // The weights add up to 8, so the shift by 3 gives the average and cannot exceed
                // 255. A channel of 80 among four zeros becomes 320 >> 3 = 40. The top byte is not
                // carried over.
                const std::uint32_t sum = c(current[j - 1]) + 4 * c(current[j]) + c(current[j + 1]) + c(above[j]) + c(below[j]);
                result |= ((sum >> 3) & 0xFF) << shift;
            }
            out[j] = result;
        }
        // The saved copy of this row becomes the original row above for the next one; the other
        // buffer is reused.
        std::swap(above, current);
    }
}

void CUIFBitmapDrawer::outline(COLORVAL key, COLORVAL lightColour, COLORVAL darkColour)
{
    // Key pixels are never painted. A pixel bordering several keys is blended once for each, so
    // the colours build up there.
    const auto write = [&](std::int32_t row, std::int32_t column, COLORVAL colour) {
        COLORVAL& p = at(row, column);
        if (p != key) p = blend(p, colour);
    };
    // The key sits at (i + 1, j + 1), so these limits keep the whole 3 by 3 block around it inside
    // the area.
    for (std::int32_t i = 0; i <= m_height - 4; ++i) {
        for (std::int32_t j = 0; j <= m_width - 4; ++j) {
            if (at(i + 1, j + 1) != key) continue;
            write(i, j, lightColour);
            write(i, j + 1, lightColour);
            write(i + 1, j, lightColour);
            write(i + 1, j + 2, darkColour);
            write(i + 2, j + 1, darkColour);
            write(i + 2, j + 2, darkColour);
        }
    }
}

void CUIFBitmapDrawer::shadeEdges(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL upperLeftColour,
                                  COLORVAL lowerRightColour)
{
    const Keys keys{{key1, key2}, {keep1, keep2}};
    const auto write = [&](std::int32_t row, std::int32_t column, COLORVAL colour) {
        COLORVAL& p = at(row, column);
        if (!keys.isProtected(p)) p = colour;
    };
    // Keys in the border rows and columns are not looked at, so the four neighbours always exist.
    // Where a pixel lies between two keys the later write wins unless the first colour is
    // protected: the lower-right colour in a vertical gap, since rows run upwards, and the
    // upper-left one in a horizontal gap.
    for (std::int32_t i = m_height - 2; i >= 1; --i) {
        for (std::int32_t j = 1; j <= m_width - 2; ++j) {
            if (!keys.isKey(at(i, j))) continue;
            write(i, j + 1, lowerRightColour);
            write(i + 1, j, lowerRightColour);
            write(i - 1, j, upperLeftColour);
            write(i, j - 1, upperLeftColour);
        }
    }
}

void CUIFBitmapDrawer::upperLeft(const Keys& keys, COLORVAL colour)
{
    // Scans down and to the right while painting above and to the left, so a painted pixel has
    // already been tested and cannot act as a key itself. In the reverse order the edge would
    // spread across the area in the on-white case.
    for (std::int32_t row = 0; row <= m_height - 2; ++row) {
        for (std::int32_t column = 0; column <= m_width - 2; ++column) {
            if (!keys.isKey(at(row + 1, column + 1))) continue;
            if (!keys.isProtected(at(row, column + 1))) at(row, column + 1) = colour;
            if (!keys.isProtected(at(row + 1, column))) at(row + 1, column) = colour;
        }
    }
}

void CUIFBitmapDrawer::lowerRight(const Keys& keys, COLORVAL colour)
{
    // The mirror of upperLeft: painting goes right and down, so the scan must run up and to the
    // left to keep the edge one pixel wide.
    for (std::int32_t row = m_height - 2; row >= 0; --row) {
        for (std::int32_t column = m_width - 2; column >= 0; --column) {
            if (!keys.isKey(at(row, column))) continue;
            if (!keys.isProtected(at(row, column + 1))) at(row, column + 1) = colour;
            if (!keys.isProtected(at(row + 1, column))) at(row + 1, column) = colour;
        }
    }
}

void CUIFBitmapDrawer::edgeUpperLeft(COLORVAL key, COLORVAL keep, COLORVAL colour)
{
    upperLeft(Keys{{key, key}, {keep, keep}}, colour);
}

void CUIFBitmapDrawer::edgeUpperLeftOnWhite(COLORVAL colour)
{
    upperLeft(Keys{{}, {}, true}, colour);
}

void CUIFBitmapDrawer::edgeUpperLeft2(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL colour)
{
    upperLeft(Keys{{key1, key2}, {keep1, keep2}}, colour);
}

void CUIFBitmapDrawer::edgeLowerRight(COLORVAL key, COLORVAL keep, COLORVAL colour)
{
    lowerRight(Keys{{key, key}, {keep, keep}}, colour);
}

void CUIFBitmapDrawer::edgeLowerRightOnWhite(COLORVAL colour)
{
    lowerRight(Keys{{}, {}, true}, colour);
}

void CUIFBitmapDrawer::edgeLowerRight2(COLORVAL key1, COLORVAL key2, COLORVAL keep1, COLORVAL keep2, COLORVAL colour)
{
    lowerRight(Keys{{key1, key2}, {keep1, keep2}}, colour);
}

void CUIFBitmapDrawer::drawLine(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, COLORVAL colour)
{
    // 16.16 fixed point in 64 bits, so that long lines cannot overflow.
    const std::int64_t dx = std::int64_t(x1) - x0;
    const std::int64_t dy = std::int64_t(y1) - y0;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = alongX ? dx : dy;
    const std::int64_t other = alongX ? dy : dx;
    // Change of the other axis for one pixel along the longer one, in 1/65536 pixels. A line of a
    // single point has n = 0 and must not divide; the loop then runs once.
    const std::int64_t slope = n == 0 ? 0 : other * 65536 / n;
    const std::int64_t step = n > 0 ? 1 : -1;
    std::int64_t stepping = alongX ? x0 : y0;
    // The added half pixel makes the shift by 16 round to the nearest. From (0, 0) to (4, 2) the
    // slope is 32768 and y runs 0, 1, 1, 2, 2.
    std::int64_t fixed = std::int64_t(alongX ? y0 : x0) * 65536 + 32768;
    for (std::int64_t k = 0; k <= std::llabs(n); ++k) {
        const std::int64_t x = alongX ? stepping : fixed >> 16;
        const std::int64_t y = alongX ? fixed >> 16 : stepping;
        // Clipping is done per pixel, so a line may start or end outside the area and its inner
        // part keeps its course.
        if (x >= 0 && x < m_width && y >= 0 && y < m_height) at(std::int32_t(y), std::int32_t(x)) = colour;
        stepping += step;
        fixed += step * slope;
    }
}

void CUIFBitmapDrawer::replaceColor(COLORVAL from, COLORVAL to)
{
    for (COLORVAL* row : m_rows) std::replace(row, row + m_width, from, to);
}

void CUIFBitmapDrawer::pasteBitmap(PegBitmap* destination, std::int16_t x, std::int16_t y, const PegBitmap* source)
{
    if (!destination || !source || !destination->pStart || !source->pStart) return;
    // Inclusive bounds of the overlap in destination coordinates. With x = -3, left is 0 and left
    // - x skips the first three source columns.
    const std::int32_t left = std::max<std::int32_t>(x, 0);
    const std::int32_t top = std::max<std::int32_t>(y, 0);
    const std::int32_t right = std::min<std::int32_t>(x + source->wWidth - 1, destination->wWidth - 1);
    const std::int32_t bottom = std::min<std::int32_t>(y + source->wHeight - 1, destination->wHeight - 1);
    if (right < left || bottom < top) return;
    const bool transparent = source->HasTrans();
    // Indices are copied as they are, without matching the two palettes.
    if (destination->uBitsPix == 8 && source->uBitsPix == 8) {
        const auto key = static_cast<std::uint8_t>(source->dTransColor);
        for (std::int32_t row = top; row <= bottom; ++row) {
            const std::uint8_t* in = source->pStart + std::size_t(row - y) * source->wWidth + (left - x);
            std::uint8_t* out = destination->pStart + std::size_t(row) * destination->wWidth + left;
            for (std::int32_t column = left; column <= right; ++column, ++in, ++out) {
                if (!transparent || *in != key) *out = *in;
            }
        }
        return;
    }
    if (destination->uBitsPix != 32) return;
    // The source drawn onto a 32-bit destination with its transparency, as the kit draws it.
    const COLORVAL* palette = source->pPalette;
    // The bitmap's own palette goes first and the screen's is the fallback; with neither, the
    // indices have no colours and nothing is drawn.
    if (source->uBitsPix == 8 && !palette) palette = PegThing::Screen() ? PegThing::Screen()->GetPalette() : nullptr;
    if (source->uBitsPix == 8 && !palette) return;
    if (source->uBitsPix != 8 && source->uBitsPix != 32) return;
    for (std::int32_t row = top; row <= bottom; ++row) {
        COLORVAL* out = destination->Pixels32() + std::size_t(row) * destination->wWidth;
        const std::size_t from = std::size_t(row - y) * source->wWidth;
        for (std::int32_t column = left; column <= right; ++column) {
            const std::size_t i = from + std::size_t(column - x);
            if (source->uBitsPix == 8) {
                const std::uint8_t index = source->pStart[i];
                if (!transparent || index != static_cast<std::uint8_t>(source->dTransColor)) out[column] = palette[index];
            } else {
                const COLORVAL pixel = source->Pixels32()[i];
                // The top byte is left out of the transparency test, but is copied with the pixel.
                if (!transparent || (pixel & PegRGBMask) != (source->dTransColor & PegRGBMask)) out[column] = pixel;
            }
        }
    }
}

}  // namespace UIF
