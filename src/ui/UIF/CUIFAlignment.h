// Where a bitmap or a text lies inside an area: horizontal alignment 0 left, 1 centre, 2 right
// and vertical 0 top, 1 centre, 2 bottom, each with an offset (inward from the aligned edge),
// and whether the placed element reserves its side of the area, so that the background
// bitmap, content bitmap, label and value text of a widget are placed one after another into
// the shrinking remaining area. A plain value.
#pragma once

#include <cstdint>

#include "platform/peg/PegTypes.h"

namespace UIF {

class CUIFAlignment {
public:
    CUIFAlignment() = default;
    CUIFAlignment(std::int32_t horizontal, std::int16_t hOffset, std::int32_t vertical, std::int16_t vOffset, bool reserve)
        : m_reserve(reserve), m_horizontal(horizontal), m_hOffset(hOffset), m_vertical(vertical), m_vOffset(vOffset)
    {
    }

    void set(std::int32_t horizontal, std::int16_t hOffset, std::int32_t vertical, std::int16_t vOffset, bool reserve)
    {
        *this = CUIFAlignment(horizontal, hOffset, vertical, vOffset, reserve);
    }
    void setHorizontal(std::int32_t alignment, std::int16_t offset)
    {
        m_horizontal = alignment;
        m_hOffset = offset;
    }
    void setVertical(std::int32_t alignment, std::int16_t offset)
    {
        m_vertical = alignment;
        m_vOffset = offset;
    }
    void setReserve(bool reserve) { m_reserve = reserve; }

    bool getReserve() const { return m_reserve; }
    std::int32_t getHorizontal() const { return m_horizontal; }
    std::int16_t getHorizontalOffset() const { return m_hOffset; }
    std::int32_t getVertical() const { return m_vertical; }
    std::int16_t getVerticalOffset() const { return m_vOffset; }

    // The rectangle of an element of that size placed in the area; with a remaining area,
    // reserve cuts the element's side off it, else the remaining area becomes the area.
    PegRect place(const PegRect& area, std::int32_t width, std::int32_t height, PegRect* remaining) const;

private:
    bool m_reserve = true;
    std::int32_t m_horizontal = 1;
    std::int16_t m_hOffset = 0;
    std::int32_t m_vertical = 1;
    std::int16_t m_vOffset = 0;
};

}  // namespace UIF
