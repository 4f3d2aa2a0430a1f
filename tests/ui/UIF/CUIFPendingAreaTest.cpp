// The deferred redraw: areas apart are drawn apart, areas that join cheaply are drawn once, and
// never more than the most areas are kept.
#include <gtest/gtest.h>

#include <vector>

#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFPendingArea;

namespace {

// Checks how invalidated rectangles are gathered and drawn by a flush. The test screen records
// each rectangle it shows in shown, so the tests settle earlier redraws, clear that record,
// invalidate some areas and compare what a flush adds. Rectangles have inclusive edges, so 0..9 is
// ten pixels wide.
class CUIFPendingAreaTest : public WidgetTest {
protected:
    // The rectangles shown by one flush of the areas invalidated.
    std::vector<PegRect> flushOf(const std::vector<PegRect>& invalidated)
    {
        // Redraws left from before must be out of the way, or they would be counted as part of
        // this flush.
        settle();
        screen->shown.clear();
        for (const PegRect& r : invalidated) CUIFPendingArea::invalidateRect(r);
        CUIFPendingArea::flushInvalidArea();
        return screen->shown;
    }
};

}  // namespace

TEST_F(CUIFPendingAreaTest, AreasApartAreDrawnApartAndCheapJoinsOnce)
{
    struct Case {
        const char* what;
        std::vector<PegRect> invalidated;
        std::vector<PegRect> shown;
    };
    // Joining the mark and the clock would draw 476 x 264 pixels for 896 that changed, so they
    // stay apart. The two side by side fill their common rectangle exactly. In the last case the
    // first two have a gap between them until the third covers it, and all three become one.
    const Case cases[] = {
        {"a mark at the top left and a clock at the bottom right",
         {PegRect(2, 2, 9, 17), PegRect(430, 250, 477, 265)},
         {PegRect(2, 2, 9, 17), PegRect(430, 250, 477, 265)}},
        {"overlapping", {PegRect(10, 10, 59, 59), PegRect(40, 40, 99, 99)}, {PegRect(10, 10, 99, 99)}},
        {"side by side, one height", {PegRect(10, 10, 49, 29), PegRect(50, 10, 89, 29)}, {PegRect(10, 10, 89, 29)}},
        {"one inside the other", {PegRect(0, 0, 99, 99), PegRect(20, 20, 30, 30)}, {PegRect(0, 0, 99, 99)}},
        {"a third joins the two it bridges",
         {PegRect(0, 0, 9, 9), PegRect(20, 0, 29, 9), PegRect(5, 0, 24, 9)},
         {PegRect(0, 0, 29, 9)}},
    };
    for (const Case& c : cases) EXPECT_EQ(flushOf(c.invalidated), c.shown) << c.what;
    EXPECT_FALSE(CUIFPendingArea::isPending());
}

TEST_F(CUIFPendingAreaTest, BeyondTheMostAreasTheCheapestJoinAndEveryPixelIsStillDrawn)
{
    // Twelve small marks spread over the screen.
    std::vector<PegRect> marks;
    // Four columns 120 apart and three rows 90 apart, with each row shifted by 7 so that the marks
    // do not line up. The last one starts at 374, 180 and ends at 381, 187, which gives the far
    // corner expected below.
    for (int i = 0; i < 12; ++i) marks.push_back(PegRect::Sized((i % 4) * 120 + (i / 4) * 7, (i / 4) * 90, 8, 8));
    settle();
    screen->shown.clear();
    for (const PegRect& r : marks) CUIFPendingArea::invalidateRect(r);
    EXPECT_EQ(CUIFPendingArea::getArea(), PegRect(0, 0, 360 + 14 + 7, 180 + 7));
    CUIFPendingArea::flushInvalidArea();
    const std::vector<PegRect> shown = screen->shown;
    EXPECT_EQ(shown.size(), CUIFPendingArea::kMaxAreas);
    for (const PegRect& mark : marks) {
        bool covered = false;
        // A mark must lie wholly inside one rectangle; being covered by two in parts does not
        // count.
        for (const PegRect& r : shown) covered = covered || r.Contains(mark);
        EXPECT_TRUE(covered) << mark.wLeft << "," << mark.wTop;
    }
    std::int64_t drawn = 0;
    for (const PegRect& r : shown) drawn += std::int64_t(r.Width()) * r.Height();
    // The limit is 32640 of the screen's 130560 pixels, while the marks themselves cover 12 x 64 =
    // 768.
    EXPECT_LT(drawn, 480 * 272 / 4) << "far less than the screen";
}

TEST_F(CUIFPendingAreaTest, TwoWidgetsInOppositeCornersChangeWithTwoSmallRedraws)
{
    auto* left = show(new UIF::CUIFPanel(0, 0, 20, 20, new UIF::CUIFDefaultPresentationModel, 0, 0));
    auto* right = show(new UIF::CUIFPanel(460, 252, 20, 20, new UIF::CUIFDefaultPresentationModel, 0, 0));
    for (UIF::CUIFPanel* p : {left, right}) {
        p->setAspect(aspect(0, 0x808080));
        // The red aspect shows once the panel is selected, so the change below is visible in the
        // pixels.
        p->setAspect(aspect(2, 0xFF0000));
    }
    settle();
    screen->shown.clear();
    // This point in the middle belongs to neither panel and is compared after the redraw.
    const COLORVAL between = pixel(240, 136);
    left->getPresentationModel()->setSelected(true);
    right->getPresentationModel()->setSelected(true);
    settle();
    // Exactly two rectangles, in the order of the changes, prove that the space between the
    // corners was not redrawn.
    EXPECT_EQ(screen->shown, (std::vector<PegRect>{left->mClip, right->mClip}));
    EXPECT_EQ(pixel(10, 10), PegRGB(255, 0, 0));
    EXPECT_EQ(pixel(470, 262), PegRGB(255, 0, 0));
    EXPECT_EQ(pixel(240, 136), between);
}
