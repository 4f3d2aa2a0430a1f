// The palette picture: a 16 x 16 grid of the screen's palette colours over the widget.
#include "ui/UIF/WidgetTesting.h"

#include "ui/UICUtil/CUIModel332ColorPalette.h"
#include "ui/UIF/CUIFPanel.h"

using namespace widget_testing;

// Draws the model in a 160 x 160 panel and compares cell centres with the screen's own palette.
TEST_F(WidgetTest, ThePaletteModelShowsIndexRowTimes16PlusColumnInEachCell)
{
    MMU::CRcPtr<UICUtil::CUIModel332ColorPalette> palette(new UICUtil::CUIModel332ColorPalette);
    auto* panel = show(new UIF::CUIFPanel(0, 0, 160, 160, palette.get(), 0, 0));
    panel->setAspect(aspect(0, -1));
    redraw();
    for (int r = 0; r < 16; r += 5) {
        for (int c = 0; c < 16; c += 3) {
            // Cells are 10 x 10 pixels: r = 5, c = 3 samples (35, 55) and expects index 5 * 16 + 3
            // = 83.
            EXPECT_EQ(pixel(c * 10 + 5, r * 10 + 5),
                      screen->GetPaletteColor(std::uint8_t(r * 16 + c)) & PegRGBMask)
                << r << " " << c;
        }
    }
}
