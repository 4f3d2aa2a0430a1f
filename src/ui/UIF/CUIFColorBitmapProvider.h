// A "picture" that is only a framed, filled rectangle of given colours: it has no bitmap, so
// drawing always comes to drawEmpty, which draws the rectangle placed in the thing's client
// area. Without a size of its own, the first thing it is drawn on gives it one (the client
// area less 3 pixels on each side), kept for later draws. A colour that is not shown is left
// out (no fill, no frame line).
#pragma once

#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/IUIFBitmapProvider.h"

namespace UIF {

class CUIFColorBitmapProvider : public IUIFBitmapProvider {
public:
    CUIFColorBitmapProvider() = default;
    CUIFColorBitmapProvider(const CUIFColor& fill, const CUIFColor& frame, const CUIFAlignment& placement)
        : m_placement(placement), m_fill(fill), m_frame(frame)
    {
    }

    void setAlignment(const CUIFAlignment& placement) { m_placement = placement; }
    void setFillColor(const CUIFColor& colour) { m_fill = colour; }
    void setFrameColor(const CUIFColor& colour) { m_frame = colour; }
    void setSize(std::int16_t width, std::int16_t height)
    {
        m_width = width;
        m_height = height;
    }
    std::int16_t getWidth() const { return m_width; }
    std::int16_t getHeight() const { return m_height; }

    PegBitmap* getBitmap() override { return nullptr; }
    void drawEmpty(PegThing* thing) override;

private:
    CUIFAlignment m_placement;
    CUIFColor m_fill;
    CUIFColor m_frame;
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
};

}  // namespace UIF
