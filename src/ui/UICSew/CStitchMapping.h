// The mapping between stitch coordinates (signed 32-bit micrometres) and widget pixels: an
// optional quarter turn ((x, y) becomes (y, rotateMin + rotateMax - x)), then
// pixel = (value - srcCenter) * trunc(dstScale * zoom) / srcScale + dstCenter per axis, and
// back. The arithmetic runs in 64 bits and the results stop at the ends of the 32-bit range,
// so stitches metres away from the centre map without overflow. A plain value.
#pragma once

#include <cstdint>

namespace UICSew {

class CStitchMapping {
public:
    void toScreen(std::int32_t& x, std::int32_t& y) const;
    // With a turn the result stays in turned coordinates.
    void toModel(std::int32_t& x, std::int32_t& y) const;
    // The source box onto the target box (both corners inclusive); keepAspect takes the more
    // constraining ratio for both axes. The turn is left as it is.
    void fit(std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom, std::int32_t dstLeft,
             std::int32_t dstTop, std::int32_t dstRight, std::int32_t dstBottom, bool keepAspect);
    // As fit with the stitch length along the target's width.
    void fitRotated(std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom,
                    std::int32_t dstLeft, std::int32_t dstTop, std::int32_t dstRight, std::int32_t dstBottom, bool keepAspect);
    void setScale(std::int32_t pixels, std::int32_t micrometres);

    bool isRotated() const { return m_rotated; }
    std::int32_t getRotateMin() const { return m_rotateMin; }
    std::int32_t getRotateMax() const { return m_rotateMax; }
    std::int32_t getDstScaleX() const { return m_dstScaleX; }
    std::int32_t getDstScaleY() const { return m_dstScaleY; }
    std::int32_t getDstCenterX() const { return m_dstCenterX; }
    std::int32_t getDstCenterY() const { return m_dstCenterY; }
    std::int32_t getSrcScaleX() const { return m_srcScaleX; }
    std::int32_t getSrcScaleY() const { return m_srcScaleY; }
    std::int32_t getSrcCenterX() const { return m_srcCenterX; }
    std::int32_t getSrcCenterY() const { return m_srcCenterY; }
    float getZoom() const { return m_zoom; }
    void setDstScaleX(std::int32_t v) { m_dstScaleX = v; }
    void setDstScaleY(std::int32_t v) { m_dstScaleY = v; }
    void setDstCenterX(std::int32_t v) { m_dstCenterX = v; }
    void setDstCenterY(std::int32_t v) { m_dstCenterY = v; }
    void setSrcScaleX(std::int32_t v) { m_srcScaleX = v; }
    void setSrcScaleY(std::int32_t v) { m_srcScaleY = v; }
    void setSrcCenterX(std::int32_t v) { m_srcCenterX = v; }
    void setSrcCenterY(std::int32_t v) { m_srcCenterY = v; }
    void setZoom(float zoom) { m_zoom = zoom; }

private:
    std::int64_t zoomed(std::int32_t scale) const;

    std::int32_t m_rotateMin = 0;
    std::int32_t m_rotateMax = 0;
    bool m_rotated = false;
    std::int32_t m_dstScaleX = 1;
    std::int32_t m_dstScaleY = 1;
    std::int32_t m_dstCenterX = 0;
    std::int32_t m_dstCenterY = 0;
    std::int32_t m_srcScaleX = 1;
    std::int32_t m_srcScaleY = 1;
    std::int32_t m_srcCenterX = 0;
    std::int32_t m_srcCenterY = 0;
    float m_zoom = 1.0f;
};

}  // namespace UICSew
