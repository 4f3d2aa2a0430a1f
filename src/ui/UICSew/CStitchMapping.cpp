/*
 * Converts points between two coordinate systems with integer ratios, one per axis, around a pair
 * of matching centres. fit and fitRotated derive ratios and centres from two boxes, setScale sets
 * the ratios alone, and toScreen and toModel apply them. Zoom is multiplied in at each conversion,
 * so it can change without a new fit.
 */
#include "ui/UICSew/CStitchMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UICSew {

namespace {

std::int32_t saturated(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// (value - from) * num / den + to; a scale of 0 maps everything onto the target centre.
std::int32_t scaled(std::int32_t value, std::int32_t from, std::int64_t num, std::int64_t den, std::int32_t to)
{
    // Multiplying before dividing keeps the precision, and the division drops the fraction towards
    // zero: 15 from 0 at 1/10 gives 1, which maps back to 10.
    if (den == 0) return to;
    return saturated((std::int64_t(value) - from) * num / den + to);
}

std::int32_t span(std::int32_t low, std::int32_t high)
{
    // Both ends count, so 0 to 99 spans 100. A reversed range gives 1, which keeps the divisors in
    // the fits above zero.
    return std::max<std::int32_t>(1, saturated(std::int64_t(high) - low + 1));
}

// Keeping the aspect, the source axis that fills its target span first gives the one scale.
struct SAspectScale {
    std::int32_t dst;
    std::int32_t src;
};
SAspectScale aspectScale(std::int32_t sw, std::int32_t sh, std::int32_t tw, std::int32_t th)
{
    // A 200 x 100 source on a 100 x 100 target compares 1 with 2, so the width rules: the scale is
    // 100/200 and the height takes about 50.
    const bool byWidth = double(sh) / th < double(sw) / tw;
    return byWidth ? SAspectScale{tw, sw} : SAspectScale{th, sh};
}

std::int32_t middle(std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>((std::int64_t(low) + high) / 2);
}

}  // namespace

std::int64_t CStitchMapping::zoomed(std::int32_t scale) const
{
    const double value = double(scale) * double(m_zoom);
    // Converting a NaN or an infinity to an integer is undefined, so these become 0, which maps
    // every point onto the centre. The bounds below keep the cast in range.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::clamp(value, -9.0e15, 9.0e15));
}

void CStitchMapping::toScreen(std::int32_t& x, std::int32_t& y) const
{
    if (m_rotated) {
        // The turn comes before the scaling because the source centres are in turned coordinates.
        // With a rotate range of 0 to 1000, (200, 50) becomes (50, 800); the new y is computed
        // before x is overwritten.
        const std::int32_t turned = saturated(std::int64_t(m_rotateMin) + m_rotateMax - x);
        x = y;
        y = turned;
    }
    x = scaled(x, m_srcCenterX, zoomed(m_dstScaleX), m_srcScaleX, m_dstCenterX);
    y = scaled(y, m_srcCenterY, zoomed(m_dstScaleY), m_srcScaleY, m_dstCenterY);
}

void CStitchMapping::toModel(std::int32_t& x, std::int32_t& y) const
{
    const std::int64_t dx = zoomed(m_dstScaleX);
    const std::int64_t dy = zoomed(m_dstScaleY);
    // The same ratio upside down, so a zoomed scale of 0 would be the divisor; the source centre
    // is the answer then.
    x = dx == 0 ? m_srcCenterX : scaled(x, m_dstCenterX, m_srcScaleX, dx, m_srcCenterX);
    y = dy == 0 ? m_srcCenterY : scaled(y, m_dstCenterY, m_srcScaleY, dy, m_srcCenterY);
}

void CStitchMapping::fit(std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom,
                         std::int32_t dstLeft, std::int32_t dstTop, std::int32_t dstRight, std::int32_t dstBottom, bool keepAspect)
{
    const std::int32_t sw = span(srcLeft, srcRight), sh = span(srcTop, srcBottom);
    const std::int32_t tw = span(dstLeft, dstRight), th = span(dstTop, dstBottom);
    if (keepAspect) {
        const SAspectScale scale = aspectScale(sw, sh, tw, th);
        m_dstScaleX = m_dstScaleY = scale.dst;
        m_srcScaleX = m_srcScaleY = scale.src;
    } else {
        m_dstScaleX = tw;
        m_srcScaleX = sw;
        m_dstScaleY = th;
        m_srcScaleY = sh;
    }
    m_dstCenterX = middle(dstLeft, dstRight);
    m_dstCenterY = middle(dstTop, dstBottom);
    m_srcCenterX = middle(srcLeft, srcRight);
    m_srcCenterY = middle(srcTop, srcBottom);
}

void CStitchMapping::fitRotated(std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom,
                                std::int32_t dstLeft, std::int32_t dstTop, std::int32_t dstRight, std::int32_t dstBottom,
                                bool keepAspect)
{
    m_rotated = true;
    m_rotateMin = srcLeft;
    m_rotateMax = srcRight;
    const std::int32_t sw = span(srcLeft, srcRight), sh = span(srcTop, srcBottom);
    const std::int32_t tw = span(dstLeft, dstRight), th = span(dstTop, dstBottom);
    if (keepAspect) {
        // A quarter turn: the source's height runs along the target's width.
        const SAspectScale scale = aspectScale(sh, sw, tw, th);
        m_dstScaleX = m_dstScaleY = scale.dst;
        m_srcScaleX = m_srcScaleY = scale.src;
        m_dstCenterX = middle(dstLeft, dstRight);
        m_dstCenterY = middle(dstTop, dstBottom);
        // After the turn the horizontal axis carries the old y, so its centre comes from top and
        // bottom.
        m_srcCenterX = middle(srcTop, srcBottom);
    } else {
        // The source width fills the target height and the same ratio serves the length, which
        // starts at the left edge and may end short of the right edge or beyond it.
        m_dstScaleX = m_dstScaleY = th;
        m_srcScaleX = m_srcScaleY = sw;
        m_dstCenterX = dstLeft;
        m_dstCenterY = middle(dstTop, dstBottom);
        m_srcCenterX = srcTop;
    }
    // Mirroring within srcLeft to srcRight keeps the middle in place, so the unturned centre is
    // valid here.
    m_srcCenterY = middle(srcLeft, srcRight);
}

void CStitchMapping::setScale(std::int32_t pixels, std::int32_t micrometres)
{
    m_dstScaleX = m_dstScaleY = pixels;
    m_srcScaleX = m_srcScaleY = micrometres;
}

}  // namespace UICSew
