/*
 * Converts points in place between two rectangles: the offset from the source centre is multiplied
 * by the target span, divided by the source span and added to the target centre. Subtracting y the
 * other way round flips its direction. The fit methods fill spans and centres; two of them also
 * install step functions, which toScreen and toModel call instead of the linear formula. Sums and
 * products of coordinates wrap on overflow instead of being undefined.
 */
#include "ui/UICEby/CUICEbyViewMapping.h"

#include <cmath>

#include "platform/WrappingArithmetic.h"
#include "ui/UICEby/CUICEbyExtent.h"

using host::wrappingAdd;
using host::wrappingMul;
using host::wrappingSub;

namespace UICEby {

namespace {

// Truncating toward zero; the one quotient that overflows wraps.
std::int32_t truncDiv(std::int32_t a, std::int32_t b)
{
    // The lowest 32-bit value divided by -1 has no 32-bit result; the wrapping subtraction returns
    // it unchanged. b must not be 0.
    if (b == -1) return wrappingSub(0, a);
    return a / b;
}
// Spans serve as divisors, so an empty or reversed range becomes 1.
std::int32_t spanOf(std::int32_t value) { return value < 1 ? 1 : value; }
// The number of points from first to last, at least 1.
std::int32_t pointsFrom(std::int32_t first, std::int32_t last) { return spanOf(wrappingAdd(wrappingSub(last, first), 1)); }

// The spans of a model rectangle fitted into a screen rectangle: keeping the aspect, the axis
// that fills its screen span first decides both.
void setSpans(CUICEbyViewMapping& m, std::int32_t modelWidth, std::int32_t modelHeight, std::int32_t screenWidth,
              std::int32_t screenHeight, bool keepAspect)
{
    if (keepAspect) {
        // The axis with more model units per pixel decides. For a 1001 by 1301 model on 480 by 272
        // pixels that is the height (4.78 against 2.09), so both axes use 272 over 1301 and the
        // width takes 209 pixels.
        const bool widthDecides = static_cast<double>(modelHeight) / screenHeight < static_cast<double>(modelWidth) / screenWidth;
        m.screenSpanX = m.screenSpanY = spanOf(widthDecides ? screenWidth : screenHeight);
        m.modelSpanX = m.modelSpanY = spanOf(widthDecides ? modelWidth : modelHeight);
    } else {
        m.screenSpanX = screenWidth;
        m.screenSpanY = screenHeight;
        m.modelSpanX = modelWidth;
        m.modelSpanY = modelHeight;
    }
}

void rotatedToScreen(const CUICEbyViewMapping& m, std::int32_t& x, std::int32_t& y)
{
    // The distance below the model's top becomes the horizontal value, so the top edge gives 0 and
    // lies leftmost; x takes over the vertical role.
    std::int32_t u = wrappingSub(m.modelTop, y);
    std::int32_t v = x;
    m.linearToScreen(u, v);
    x = u;
    y = v;
}

void rotatedToModel(const CUICEbyViewMapping& m, std::int32_t& x, std::int32_t& y)
{
    std::int32_t u = x;
    std::int32_t v = y;
    m.linearToModel(u, v);
    x = v;
    y = wrappingSub(m.modelTop, u);
}

void perspectiveToScreen(const CUICEbyViewMapping& m, std::int32_t& x, std::int32_t& y)
{
    const std::int32_t h = spanOf(wrappingSub(m.modelTop, m.modelBottom));
    const std::int32_t d = wrappingSub(y, m.modelBottom);
    // Points between the edges move towards the top, while the edges stay about in place. With the
    // bottom at 0 and h = 1000, y = 500 gives k = 0.85 and y1 = 607.
    const float k = 1.0F - static_cast<float>(d) * 0.3F / static_cast<float>(h);
    const std::int32_t y1 = wrappingAdd(static_cast<std::int32_t>(std::trunc(static_cast<float>(d) * k * 1.4285715F)), m.modelBottom);
    // The width factor falls from 1.5 at the bottom to about 1 at the top; y1 = 607 gives 1.1965.
    const float f = static_cast<float>(wrappingSub(m.modelTop, y1)) * 0.5F / static_cast<float>(h) + 1.0F;
    const std::int32_t sx = static_cast<std::int32_t>(std::trunc(static_cast<float>(m.screenSpanX) * f));
    const std::int32_t sy = m.screenSpanY;
    x = wrappingAdd(truncDiv(wrappingMul(wrappingSub(x, m.modelCenterX), sx), m.modelSpanX), m.screenCenterX);
    y = wrappingAdd(truncDiv(wrappingMul(wrappingSub(m.modelCenterY, y1), sy), m.modelSpanY), m.screenCenterY);
}

}  // namespace

void CUICEbyViewMapping::reset()
{
    modelBottom = modelLeft = modelRight = modelTop = 0;
    screenSpanX = screenSpanY = 1;
    screenCenterX = screenCenterY = 0;
    modelSpanX = modelSpanY = 1;
    modelCenterX = modelCenterY = 0;
    // fit leaves these alone, so without a reset a rotated mapping stays rotated through later
    // calls of fit.
    toModelStep = nullptr;
    toScreenStep = nullptr;
}

void CUICEbyViewMapping::linearToScreen(std::int32_t& x, std::int32_t& y) const
{
    // Multiplying first keeps the fraction. With spans 272 over 1301 and centres 500 and 239, x =
    // 0 gives -136000 / 1301 = -104 and then 135.
    x = wrappingAdd(truncDiv(wrappingMul(wrappingSub(x, modelCenterX), screenSpanX), modelSpanX), screenCenterX);
    y = wrappingAdd(truncDiv(wrappingMul(wrappingSub(modelCenterY, y), screenSpanY), modelSpanY), screenCenterY);
}

void CUICEbyViewMapping::linearToModel(std::int32_t& x, std::int32_t& y) const
{
    // A round trip loses what truncation cut off: pixel 135 from the example in linearToScreen
    // comes back as 3, not 0.
    x = wrappingAdd(truncDiv(wrappingMul(wrappingSub(x, screenCenterX), modelSpanX), screenSpanX), modelCenterX);
    y = wrappingAdd(truncDiv(wrappingMul(wrappingSub(screenCenterY, y), modelSpanY), screenSpanY), modelCenterY);
}

void CUICEbyViewMapping::toScreen(std::int32_t& x, std::int32_t& y) const
{
    if (toScreenStep != nullptr) {
        toScreenStep(*this, x, y);
        return;
    }
    linearToScreen(x, y);
}

void CUICEbyViewMapping::toModel(std::int32_t& x, std::int32_t& y) const
{
    if (toModelStep != nullptr) {
        toModelStep(*this, x, y);
        return;
    }
    linearToModel(x, y);
}

void CUICEbyViewMapping::fit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t sLeft,
                             std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom, bool keepAspect)
{
    // Both edges belong to the rectangle, so 0 to 479 counts 480 points.
    setSpans(*this, pointsFrom(left, right), pointsFrom(bottom, top), pointsFrom(sLeft, sRight), pointsFrom(sTop, sBottom),
             keepAspect);
    screenCenterX = wrappingAdd(sLeft, sRight) / 2;
    screenCenterY = wrappingAdd(sTop, sBottom) / 2;
    modelCenterX = wrappingAdd(left, right) / 2;
    modelCenterY = wrappingAdd(top, bottom) / 2;
}

void CUICEbyViewMapping::fit(const CUICEbyExtent& extent, std::int32_t sLeft, std::int32_t sTop, std::int32_t sRight,
                             std::int32_t sBottom, bool keepAspect)
{
    fit(extent.left, extent.maxY, extent.right, extent.minY, sLeft, sTop, sRight, sBottom, keepAspect);
}

void CUICEbyViewMapping::fitRotated(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t sLeft,
                                    std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom, bool keepAspect)
{
    // The installed step functions read modelTop on each conversion, so it is stored with the
    // mapping.
    modelLeft = left;
    modelRight = right;
    modelTop = top;
    modelBottom = bottom;
    // A quarter turn: the model's height runs along the screen's width.
    setSpans(*this, pointsFrom(bottom, top), pointsFrom(left, right), pointsFrom(sLeft, sRight), pointsFrom(sTop, sBottom),
             keepAspect);
    screenCenterX = wrappingAdd(sLeft, sRight) / 2;
    screenCenterY = wrappingAdd(sTop, sBottom) / 2;
    modelCenterX = wrappingAdd(top, bottom) / 2;
    modelCenterY = wrappingAdd(left, right) / 2;
    toScreenStep = &rotatedToScreen;
    toModelStep = &rotatedToModel;
}

void CUICEbyViewMapping::fitPerspective(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                        std::int32_t sLeft, std::int32_t sTop, std::int32_t sRight, std::int32_t sBottom)
{
    modelLeft = left;
    modelRight = right;
    modelTop = top;
    modelBottom = bottom;
    // The screen rectangle shrinks by one pixel on each side.
    fit(left, top, right, bottom, sLeft + 1, sTop + 1, sRight - 1, sBottom - 1, true);
    toScreenStep = &perspectiveToScreen;
    // toModel then uses the linear formula, which does not undo the tilt.
    toModelStep = nullptr;
}

}  // namespace UICEby
