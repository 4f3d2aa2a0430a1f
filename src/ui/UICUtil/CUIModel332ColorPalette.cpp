/*
 * Paints the colour palette as a grid over a widget. The model hands out a bitmap provider without
 * a bitmap, whose drawEmpty leads back to the model's drawPalette.
 */
#include "ui/UICUtil/CUIModel332ColorPalette.h"

#include "framework/TCSI/Assertion.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UICUtil {

CUIModel332ColorPalette::CDrawer::CDrawer(CUIModel332ColorPalette* model) : m_model(model)
{
    QEL_ASSERT(model != nullptr);
}

void CUIModel332ColorPalette::CDrawer::drawEmpty(PegThing* thing)
{
    m_model->drawPalette(thing);
}

// The model owns the drawer by a counted pointer, while the drawer points back uncounted; counting
// both ways would keep the two alive for ever.
CUIModel332ColorPalette::CUIModel332ColorPalette() : m_drawer(new CDrawer(this)) {}

void CUIModel332ColorPalette::drawPalette(PegThing* widget)
{
    if (widget == nullptr) return;
    const PegRect area = widget->mReal;
    // The edges are inclusive, hence the + 1. The division drops the rest: a width of 100 gives
    // cells 6 wide, and the last 4 columns belong to no cell.
    const int cellWidth = (area.wRight - area.wLeft + 1) / 16;
    const int cellHeight = (area.wBottom - area.wTop + 1) / 16;
    const std::uint8_t* table = UIF::CUIFStreamedBitmapProvider::colorTable332();
    int index = 0;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c, ++index) {
            // The table holds three bytes per index, red, green and blue: index 5 reads entries
            // 15, 16 and 17.
            const COLORVAL colour = PegThing::Screen()
                                        ? PegThing::Screen()->GetPaletteColor(static_cast<std::uint8_t>(index))
                                        : PegRGB(table[index * 3], table[index * 3 + 1], table[index * 3 + 2]);
            PegRect cell;
            cell.wLeft = static_cast<decltype(cell.wLeft)>(area.wLeft + c * cellWidth);
            cell.wTop = static_cast<decltype(cell.wTop)>(area.wTop + r * cellHeight);
            // The right edge is also the left edge of the next cell, which is drawn later and
            // covers the shared line.
            cell.wRight = static_cast<decltype(cell.wRight)>(cell.wLeft + cellWidth);
            cell.wBottom = static_cast<decltype(cell.wBottom)>(cell.wTop + cellHeight);
            widget->Rectangle(cell, PegColor(BLACK, colour, CF_FILL), 1);
        }
    }
}

}  // namespace UICUtil
