/*
 * Maps design points to screen points with one fraction per axis, scale over divisor, applied to
 * the offset from the design centre. fit derives the fractions and centres; mapPoint uses them
 * unless a mapping function is set, which then does the whole conversion with its context. Sums
 * and products are formed in 64 bits.
 */
#include "ui/UICEby/CUICEbyViewTransform.h"

namespace UICEby {

void CUICEbyViewTransform::fit(std::int32_t designLeft, std::int32_t designBottom, std::int32_t designRight, std::int32_t designTop,
                               std::int32_t screenLeft, std::int32_t screenTop, std::int32_t screenRight, std::int32_t screenBottom,
                               bool keepProportions)
{
    // The distance between the edges, not a count of points: 0 to 479 gives 479. An empty or
    // reversed range gives 1, as a divisor must not be 0.
    auto extent = [](std::int64_t low, std::int64_t high) { return high > low ? high - low : std::int64_t{1}; };
    const std::int64_t designW = extent(designLeft, designRight);
    const std::int64_t designH = extent(designBottom, designTop);
    const std::int64_t screenW = extent(screenLeft, screenRight);
    const std::int64_t screenH = extent(screenTop, screenBottom);
    std::int64_t scaleX = screenW;
    std::int64_t divX = designW;
    std::int64_t scaleY = screenH;
    std::int64_t divY = designH;
    // The smaller of screenW / designW and screenH / designH, compared without rounding.
    if (keepProportions) {
        // For 479 by 271 pixels and a 1000 by 1300 design, 622700 exceeds 271000, so both axes use
        // 271 / 1300.
        if (screenW * designH <= screenH * designW) {
            scaleY = screenW;
            divY = designW;
        } else {
            scaleX = screenH;
            divX = designH;
        }
    }
    m_scaleX = static_cast<std::int32_t>(scaleX);
    m_divisorX = static_cast<std::int32_t>(divX);
    m_scaleY = static_cast<std::int32_t>(scaleY);
    m_divisorY = static_cast<std::int32_t>(divY);
    m_designCentreX = static_cast<std::int32_t>((static_cast<std::int64_t>(designLeft) + designRight) / 2);
    m_designCentreY = static_cast<std::int32_t>((static_cast<std::int64_t>(designBottom) + designTop) / 2);
    m_screenCentreX = static_cast<std::int32_t>((static_cast<std::int64_t>(screenLeft) + screenRight) / 2);
    m_screenCentreY = static_cast<std::int32_t>((static_cast<std::int64_t>(screenTop) + screenBottom) / 2);
}

void CUICEbyViewTransform::mapPoint(std::int32_t& x, std::int32_t& y) const
{
    if (m_mapping != nullptr) {
        m_mapping(m_context, x, y);
        return;
    }
    // In the example from fit, x = 0 gives -135500 / 1300 = -104 and then 135.
    const std::int64_t mx = (static_cast<std::int64_t>(x) - m_designCentreX) * m_scaleX / m_divisorX + m_screenCentreX;
    const std::int64_t my = (static_cast<std::int64_t>(m_designCentreY) - y) * m_scaleY / m_divisorY + m_screenCentreY;
    x = static_cast<std::int32_t>(mx);
    y = static_cast<std::int32_t>(my);
}

}  // namespace UICEby
