// The least-form page of a window: built into the display thing below the boxes already shown
// there, the page built last on top of the pages, built once while shown; closing it shows
// what lay under it, and the pages' layer goes with the last page.
#include "ui/UIF/WidgetTesting.h"

#include "ui/UICZorva/screens/PlainPage.h"
#include "ui/UIF/CUIFPanel.h"

namespace {

using UICZorva::CPlainPage;

class PlainPageTest : public widget_testing::WidgetTest {};

}  // namespace

TEST_F(PlainPageTest, PagesLieBelowTheBoxesShownAndTheLastBuiltOnTop)
{
    auto* box = show(new UIF::CUIFPanel(100, 100, 40, 40, 0, 0));
    box->setAspect(widget_testing::aspect(0, 0xC00000));
    CPlainPage first(0x208020, "first");
    CPlainPage second(0x202080, "second");
    ASSERT_TRUE(first.build(presentation.get(), false));
    ASSERT_TRUE(second.build(presentation.get(), false));
    EXPECT_FALSE(second.build(presentation.get(), true)) << "shown already";
    EXPECT_EQ(presentation->First(), box);
    settle();
    redraw();
    EXPECT_EQ(pixel(110, 110), PegRGB(0xC0, 0, 0)) << "the box stays over the pages";
    EXPECT_EQ(pixel(5, 5), PegRGB(0x20, 0x20, 0x80));

    second.close();
    settle();
    redraw();
    EXPECT_EQ(pixel(5, 5), PegRGB(0x20, 0x80, 0x20));
    first.close();
    settle();
    PegThing::DeleteDestroyed();
    EXPECT_EQ(presentation->First(), box);
    EXPECT_EQ(box->Next(), nullptr) << "no empty layer is left";
    EXPECT_FALSE(first.build(nullptr, false)) << "nothing without a display thing";
}
