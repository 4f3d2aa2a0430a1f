#include "ui/UIF/CUIFColorBitmapProvider.h"

#include "platform/peg/PegThing.h"

namespace UIF {

void CUIFColorBitmapProvider::drawEmpty(PegThing* thing)
{
    if (!thing) return;
    if (m_width <= 0 || m_height <= 0) {
        m_width = static_cast<std::int16_t>(thing->mClient.Width() - 6);
        m_height = static_cast<std::int16_t>(thing->mClient.Height() - 6);
    }
    const PegRect placed = m_placement.place(thing->mClient, m_width, m_height, nullptr);
    // A colour that is not shown is absent: no fill, no frame line.
    const std::uint16_t fill = m_fill.isSet() ? m_fill.getFillFlags() : CF_NONE;
    const PegColor colour(m_frame.getValue() & PegRGBMask, m_fill.getValue() & PegRGBMask, fill);
    thing->Rectangle(placed, colour, m_frame.isSet() ? 1 : 0);
}

}  // namespace UIF
