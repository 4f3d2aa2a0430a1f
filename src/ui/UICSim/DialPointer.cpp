/*
 * Draws a dial's pointer with integer arithmetic: the angle becomes sine and cosine scaled by
 * 1024, which are multiplied by the radius and divided back to pixel offsets.
 */
#include "ui/UICSim/DialPointer.h"

#include <algorithm>

#include "platform/peg/PegThing.h"
#include "ui/UICSim/SinCos.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICSim {

void drawDialPointer(PegThing* thing, double degrees)
{
    if (thing == nullptr) return;
    const PegRect& box = thing->mClient;
    const int cx = (box.wLeft + box.wRight) / 2;
    const int cy = (box.wTop + box.wBottom) / 2;
    std::int16_t s = 0;
    std::int16_t c = 0;
    getSinCos(degreesToAngle(degrees), &s, &c);
    const int r = std::min(box.Width(), box.Height()) / 2 - 4;
    // With radius 46 at 30 degrees, 887 * 46 / 1024 gives 39 and 512 * 46 / 1024 gives 23.
    const int dx = c * r / 1024;
    const int dy = s * r / 1024;
    // The vertical offset is subtracted because rows grow downwards. The line comes first so that
    // the discs cover its ends.
    thing->Line(cx, cy, cx + dx, cy - dy, kDialPointerColour, 1);
    if (!UIF::CUIFWidget::isWidget(thing)) return;
    auto* widget = static_cast<UIF::CUIFWidget*>(thing);
    widget->drawScreenPrimitive(PegRect(cx - 3, cy - 3, cx + 3, cy + 3), PegColor(kDialCentreColour, kDialCentreColour, CF_FILL), 1);
    widget->drawScreenPrimitive(PegRect(cx + dx - 3, cy - dy - 3, cx + dx + 3, cy - dy + 3),
                                PegColor(kDialTipColour, kDialTipColour, CF_FILL), 1);
}

}  // namespace UICSim
