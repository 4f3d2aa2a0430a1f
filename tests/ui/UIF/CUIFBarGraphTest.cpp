// The bar graph: the bar for wide, tall and square widgets, the band, the range from the
// model or the bounds, the frame, sliding pictures, the marker and the slider input.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFBarGraph.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFBarGraph;

namespace {

constexpr COLORVAL kBar = PegRGB(0, 160, 0);
constexpr COLORVAL kBack = PegRGB(255, 255, 255);

class CUIFBarGraphTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        screenPanel = show(new UIF::CUIFPanel(0, 0, 480, 272, 0, 0));
        screenPanel->setAspect(aspect(0, 0xFFFFFF));
    }
    CUIFBarGraph* graph(int x, int y, int w, int h, float value, float minimum = 0, float maximum = 100)
    {
        model = new UIF::CUIFDefaultValueModel(value);
        model->setMin(minimum);
        model->setMax(maximum);
        auto* g = new CUIFBarGraph(x, y, w, h, model.get(), 0, 0);
        g->setAspect(aspect(0, -1));
        // Style 1: the bar in the fill colour, or the frame colour while the model is selected
        // (its value differs from its default).
        g->setAspect(aspect(2, 0x00A000, 0x00A000, 1));
        screenPanel->Add(g, false);
        return g;
    }
    // The first and last x of the bar colour on row y between x0 and x1.
    std::pair<int, int> span(int y, int x0, int x1)
    {
        int first = -1, last = -1;
        for (int x = x0; x <= x1; ++x) {
            if (pixel(x, y) != kBar) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    UIF::CUIFPanel* screenPanel = nullptr;
    MMU::CRcPtr<UIF::CUIFDefaultValueModel> model;
};

}  // namespace

TEST_F(CUIFBarGraphTest, WideBarAndBand)
{
    CUIFBarGraph* g = graph(0, 0, 101, 20, 50);
    redraw();
    EXPECT_EQ(span(10, 0, 120), std::make_pair(0, 49));
    model->setDefault(50);
    model->setValue(30);
    g->setDefaultBand(true);
    settle();
    EXPECT_EQ(span(10, 0, 120), std::make_pair(29, 49));
    model->setValue(150);
    g->setDefaultBand(false);
    settle();
    EXPECT_EQ(span(10, 0, 120), std::make_pair(0, 100)) << "above the range: a full bar";
}

TEST_F(CUIFBarGraphTest, TallAndSquareBarsAndTheBounds)
{
    graph(0, 0, 20, 101, 50);
    graph(100, 0, 40, 40, 50);
    redraw();
    EXPECT_EQ(pixel(10, 50), kBar);
    EXPECT_EQ(pixel(10, 48), kBack) << "a tall bar grows from the bottom";
    EXPECT_EQ(pixel(139, 39), kBar);
    EXPECT_EQ(pixel(120, 20), kBar);
    EXPECT_EQ(pixel(118, 18), kBack) << "a square bar grows from the bottom-right corner";
    // Bounds that differ replace the model's range; equal bounds leave it.
    CUIFBarGraph* g = graph(0, 150, 101, 20, 50);
    g->setRange(0, 200);
    float lo = 0, hi = 0;
    ASSERT_TRUE(g->range(lo, hi));
    EXPECT_EQ(hi, 200);
    g->setRange(10, 10);
    ASSERT_TRUE(g->range(lo, hi));
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0.0f, 100.0f));
}

TEST_F(CUIFBarGraphTest, InteractiveBarFollowsThePointer)
{
    CUIFBarGraph* g = graph(100, 50, 200, 30, 0, 0, 200);
    g->setInteractive(true);
    press(150, 60);
    EXPECT_EQ(model->getValue(), 50);
    EXPECT_TRUE(g->StatusIs(PSF_OWNS_POINTER));
    moveTo(400, 60, true);
    EXPECT_EQ(model->getValue(), 200) << "held past the end: clamped";
    releaseAt(400, 60);
    EXPECT_FALSE(g->StatusIs(PSF_OWNS_POINTER));
    // A drag that enters with the button held is taken only near an end.
    moveTo(200, 60, true);
    EXPECT_EQ(model->getValue(), 200);
    moveTo(290, 60, true);
    EXPECT_EQ(model->getValue(), 190);
    releaseAt(290, 60);
}

TEST_F(CUIFBarGraphTest, MarkerFollowsTheValueAndStaysInItsParent)
{
    CUIFBarGraph* g = graph(100, 100, 201, 20, 50, 0, 200);
    auto* marker = new UIF::CUIFPanel(0, 130, 20, 10, 42, 0);
    screenPanel->Add(marker, false);
    g->setMarkerId(42);
    EXPECT_EQ(marker->mReal.wLeft, 100 + 50 - 10);
    EXPECT_EQ(marker->mReal.wTop, 130);
    model->setValue(200);
    EXPECT_EQ(marker->mReal.wLeft, 301 - 10);
    g->setRange(0, 10);  // the value is now far past the end: the marker is held inside its parent
    g->setShowDefault(true);
    g->setShowDefault(false);
    EXPECT_LE(marker->mReal.wRight, 479);
}
