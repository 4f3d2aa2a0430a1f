/*
 * Computes each axis separately, then trims the caller's remaining area if the element reserves
 * its side. Rectangles include their last pixel, hence the +1 and -1 terms.
 */
#include "ui/UIF/CUIFAlignment.h"

namespace UIF {

namespace {

// The start coordinate of one axis; PEG coordinates wrap as 16-bit values.
std::int16_t start(std::int32_t alignment, std::int32_t low, std::int32_t high, std::int32_t size, std::int16_t offset)
{
    std::int32_t at = 0;
    switch (alignment) {
    case 0: at = low + offset; break;
    // In an area from 0 to 99, a size of 20 starts at (100 - 20) / 2 = 40.
    case 1: at = low + ((high - low + 1) - size) / 2 + offset; break;
    // The same element starts at 99 - 20 + 1 = 80 and ends on 99; a positive offset moves it left
    // or up.
    case 2: at = high - size - offset + 1; break;
    default: break;
    }
    return static_cast<std::int16_t>(at);
}

}  // namespace

PegRect CUIFAlignment::place(const PegRect& area, std::int32_t width, std::int32_t height, PegRect* remaining) const
{
    const std::int16_t x = start(m_horizontal, area.wLeft, area.wRight, width, m_hOffset);
    const std::int16_t y = start(m_vertical, area.wTop, area.wBottom, height, m_vOffset);
    const PegRect placed(x, y, static_cast<std::int16_t>(x + width - 1), static_cast<std::int16_t>(y + height - 1));
    if (!remaining) return placed;
    if (!m_reserve) {
        if (remaining != &area) *remaining = area;
        return placed;
    }
    // Only the cut edge is written here, so remaining must already hold a rectangle on entry.
    if (m_horizontal == 0) {
        remaining->wLeft = placed.wRight;
    } else if (m_horizontal == 2) {
        remaining->wRight = placed.wLeft;
    } else if (m_horizontal == 1) {
        if (m_vertical == 1) {
            remaining->wLeft = placed.wRight;
            remaining->wTop = placed.wBottom;
        } else if (m_vertical == 0) {
            remaining->wTop = placed.wBottom;
        } else if (m_vertical == 2) {
            remaining->wBottom = placed.wTop;
        }
    }
    return placed;
}

}  // namespace UIF
