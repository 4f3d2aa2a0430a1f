// The 2-D view of the embroidery drawing: hoop or design units to pixels, with y upwards in
// the design and downwards on the screen:
//   x' = (x - design centre x) * screen scale x / divisor x + screen centre x
//   y' = (design centre y - y) * screen scale y / divisor y + screen centre y
// fit chooses scales and centres so that a design rectangle fills a screen rectangle.
#pragma once

#include <cstdint>

namespace UICEby {

class CUICEbyViewTransform {
public:
    // A mapping that replaces the formula when set.
    using MapCB = void (*)(void* context, std::int32_t& x, std::int32_t& y);

    void setScreenScale(std::int32_t x, std::int32_t y) { m_scaleX = x; m_scaleY = y; }
    // A divisor of 0 counts as 1.
    void setDivisor(std::int32_t x, std::int32_t y) { m_divisorX = x == 0 ? 1 : x; m_divisorY = y == 0 ? 1 : y; }
    void setScreenCentre(std::int32_t x, std::int32_t y) { m_screenCentreX = x; m_screenCentreY = y; }
    void setDesignCentre(std::int32_t x, std::int32_t y) { m_designCentreX = x; m_designCentreY = y; }
    void setMapping(MapCB mapping, void* context) { m_mapping = mapping; m_context = context; }

    // Design rectangle (left, bottom, right, top), screen rectangle (left, top, right, bottom).
    // Keeping proportions uses the smaller ratio for both axes; the scale is kept as a ratio
    // of screen extent over design extent, a reversed extent counting as 1.
    void fit(std::int32_t designLeft, std::int32_t designBottom, std::int32_t designRight, std::int32_t designTop,
             std::int32_t screenLeft, std::int32_t screenTop, std::int32_t screenRight, std::int32_t screenBottom, bool keepProportions);

    void mapPoint(std::int32_t& x, std::int32_t& y) const;

private:
    std::int32_t m_scaleX = 1;
    std::int32_t m_scaleY = 1;
    std::int32_t m_divisorX = 1;
    std::int32_t m_divisorY = 1;
    std::int32_t m_screenCentreX = 0;
    std::int32_t m_screenCentreY = 0;
    std::int32_t m_designCentreX = 0;
    std::int32_t m_designCentreY = 0;
    MapCB m_mapping = nullptr;
    void* m_context = nullptr;
};

}  // namespace UICEby
