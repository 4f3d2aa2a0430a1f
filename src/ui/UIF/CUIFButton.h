// A clickable with a pressed look: while pressed and enabled it shows aspect 6 (aspect 2 when
// it has no aspect 6) and fills with the pressed blue (34, 153, 255) where its aspect shows a
// fill or has frame style 6. It draws frame styles 4 (raised), 5 (flat) and 6 (sunken) as
// button decorations with cut corners; other styles as any widget. Only its subclasses are
// made (the action and value buttons).
#pragma once

#include "ui/UIF/CUIFClickable.h"

namespace UIF {

class CUIFButton : public CUIFClickable {
public:
    CUIFButton(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
        : CUIFClickable(x, y, width, height, id, style)
    {
    }
    CUIFButton(const CUIFClickable& source) : CUIFClickable(source) {}

    std::int32_t getStateIndex() override;
    void drawFrame() override;

    // Each of red, green and blue times (100 - percent) / 100; mid grey for a colour that is not
    // shown or has a special fill.
    static CUIFColor darken(const CUIFColor& colour, int percent);
    // percent * 255 / 100 plus each part times (100 - percent) / 100; light grey for a colour
    // that is not shown or has a special fill.
    static CUIFColor lighten(const CUIFColor& colour, int percent);
    static const CUIFColor& pressedFill();

private:
    void drawDecoration(std::int32_t style, const CUIFColor& fill);
};

}  // namespace UIF
