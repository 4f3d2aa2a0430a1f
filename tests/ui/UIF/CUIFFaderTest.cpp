// The slide transition: its path and curves, a run that slides a panel in, captures for wide
// panels, no touch for a captured picture while it slides, runs cut short, and the page model
// that waits for its exit fader.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFFader.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/UIFTesting.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;
using UIF::CUIFFader;
using UIF::CUIFPanel;

namespace {

// Runs slides on the kit's timer ticks and compares where a panel stands, what is drawn and how
// often the finishing action ran. A fader first turns travel, curve and duration into a path of
// points, then execute() queues the run: settle() lets the first step through and ticks() the
// following ones. The tests cover the path alone, runs on real panels, a form that reports
// positions to a callback, and a page model that holds back its new value during an exit slide.
class CUIFFaderTest : public WidgetTest {
protected:
    CUIFPanel* shownPanel(int x, int y, int w, int h)
    {
        auto* p = new CUIFPanel(x, y, w, h, 0, 0);
        p->setAspect(aspect(0, 0x2080C0));
        screenPanel->Add(p, false);
        return p;
    }
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The root lies at 0, 0, so the coordinates given to shownPanel() are also the screen
        // coordinates that the tests compare with mReal.
        screenPanel = show(new CUIFPanel(0, 0, 480, 272, 0, 0));
        screenPanel->setAspect(aspect(0, 0xFFFFFF));
    }
    CUIFPanel* screenPanel = nullptr;
};

// Records the positions it is told.
class PositionLog : public UIF::IUIFActionPosCB {
public:
    void onPointer(PegThing*, const UIF::CUIFPointerEvent& e) override { points.push_back({e.x, e.y}); }
    std::vector<CUIFFader::Point> points;
};

}  // namespace

TEST_F(CUIFFaderTest, PathHasOnePointPerTickAndEndsExactlyAtTheEnd)
{
    CUIFPanel* p = shownPanel(0, 0, 100, 50);
    // Each curve against its formula at every point, for the travel (300, -110).
    for (std::int32_t easing = 0; easing <= 13; ++easing) {
        MMU::CRcPtr<CUIFFader> fader(new CUIFFader(p, 1, 300, -110, easing, 400));
        fader->buildPath();
        const auto& path = fader->getPath();
        // Easing 1 has no formula of its own here: it must give the same points as 11.
        const int curve = easing == 1 ? 11 : easing;
        // 400 ms: 8 steps, 9 points; the exponential-out curves fall short of the end at their
        // last point, so the end is added.
        ASSERT_EQ(path.size(), curve == 11 || curve == 13 ? 10u : 9u) << "easing " << easing;
        EXPECT_EQ(path.back(), (CUIFFader::Point{300, -110})) << "easing " << easing;
        EXPECT_EQ(path.front(), (CUIFFader::Point{0, 0}));
        for (int i = 1; i < 8; ++i) {
            // w runs from 0 to 1 over the whole path. t runs from 0 to 2, so that the curves built
            // from two halves switch at t = 1, the middle.
            const double w = i / 8.0, t = i / 4.0;
            double f = 0;
            switch (curve) {
            case 0: f = w; break;
            case 2: f = -w * (w - 2); break;
            case 3: f = w * w; break;
            case 4: f = t < 1 ? t * t / 2 : -((t - 1) * (t - 3) - 1) / 2; break;
            case 5: f = std::pow(w - 1, 3) + 1; break;
            case 6: f = std::pow(w, 3); break;
            case 7: f = t < 1 ? std::pow(t, 3) / 2 : (std::pow(t - 2, 3) + 2) / 2; break;
            case 8: f = -(std::pow(w - 1, 4) - 1); break;
            case 9: f = std::pow(w, 4); break;
            case 10: f = t < 1 ? std::pow(t, 4) / 2 : -(std::pow(t - 2, 4) - 2) / 2; break;
            case 11: f = 1 - std::pow(2.0, -10 * w); break;
            case 12: f = std::pow(2.0, 10 * (w - 1)); break;
            case 13: f = t < 1 ? std::pow(2.0, 10 * (t - 1)) / 2 : (2 - std::pow(2.0, -10 * (t - 1))) / 2; break;
            }
            // Points are cut toward zero, not rounded down, which matters for negative travel:
            // with curve 0 the first point is 37.5 and -13.75, stored as 37 and -13.
            EXPECT_EQ(path[i].x, int(std::trunc(300 * f))) << "easing " << easing << " point " << i;
            EXPECT_EQ(path[i].y, int(std::trunc(-110 * f))) << "easing " << easing << " point " << i;
        }
    }
    MMU::CRcPtr<CUIFFader> fader(new CUIFFader(p, 0, 416, 0, 1, 20));
    fader->buildPath();
    EXPECT_EQ(fader->getPath().size(), 2u) << "below one tick: one step";
    // Direction 0 starts at the full offset and runs home, while direction 1 above starts at zero
    // and runs out to it.
    EXPECT_EQ(fader->getPath().front(), (CUIFFader::Point{416, 0}));
}

TEST_F(CUIFFaderTest, SlideInStartsDisplacedAndEndsInPlaceThenApplies)
{
    // One width on either side of the 200 limit, so the same motion is checked with the live
    // widget and with a captured picture.
    for (int width : {150, 480}) {
        CUIFPanel* p = shownPanel(0, 100, width, 50);
        settle();
        MMU::CRcPtr<CountingAction> apply(new CountingAction);
        MMU::CRcPtr<CUIFFader> fader(new CUIFFader(p, 0, 0, -110, 0, 400, apply.get()));
        fader->execute(nullptr);
        settle();
        EXPECT_TRUE(fader->isActive());
        EXPECT_EQ(p->mReal.wTop, -10) << "the first step jumps by the offset";
        EXPECT_EQ(p->getFixedBitmap() != nullptr, width > 200) << "wide panels move a captured picture";
        ticks(4);
        // Four of the eight steps are half of a linear path: the offset has shrunk from -110 to
        // -55, so the panel stands at 45.
        EXPECT_EQ(p->mReal.wTop, 100 - 110 + 55);
        ticks(4);
        EXPECT_EQ(p->mReal.wTop, 100);
        EXPECT_EQ(p->getFixedBitmap(), nullptr);
        EXPECT_FALSE(fader->isActive());
        EXPECT_EQ(apply->runs, 1);
        EXPECT_EQ(apply->last, p);
        EXPECT_EQ(pixel(10, 120), PegRGB(0x20, 0x80, 0xC0));
        screenPanel->Remove(p, false);
        delete p;
    }
}

TEST_F(CUIFFaderTest, ExecutingARunningFaderFinishesTheRunFirst)
{
    CUIFPanel* p = shownPanel(50, 50, 100, 50);
    MMU::CRcPtr<CountingAction> apply(new CountingAction);
    MMU::CRcPtr<CUIFFader> fader(new CUIFFader(p, 0, 300, 0, 1, 500, apply.get()));
    fader->execute(nullptr);
    ticks(3);
    EXPECT_NE(p->mReal.wLeft, 50);
    fader->execute(nullptr);
    // Read before the queue runs again: the old run has ended at its place and applied once, and
    // the new run has not made its first step.
    EXPECT_EQ(p->mReal.wLeft, 50) << "snapped to its place";
    EXPECT_EQ(apply->runs, 1);
    // 500 ms are ten steps of 50 ms, and this curve adds one more point for the exact end, so
    // twelve ticks are enough.
    ticks(12);
    EXPECT_EQ(apply->runs, 2);
    // A widget hidden before the first step: the run finishes at once and applies.
    screenPanel->Remove(p, false);
    fader->execute(nullptr);
    // No ticks are needed: the first step finds the widget out of the tree and ends the run, yet
    // the finishing action still runs.
    settle();
    EXPECT_FALSE(fader->isActive());
    EXPECT_EQ(apply->runs, 3);
    delete p;
}

// A button that slides past a touch as part of a captured picture (a wide slide-in) was not what
// the touch was aimed at: it takes none until the run ends. Where a slide redraws the widgets at
// every step (a narrow slide-in, a slide-out), they take touches where they are drawn; a sibling
// at rest takes touches all along.
TEST_F(CUIFFaderTest, APictureThatSlidesTakesNoTouchUntilItRests)
{
    struct Row {
        const char* run;
        int width;
        std::int32_t direction;
        std::int32_t dx;
        int clicksWhileMoving;
    };
    // Both 300 wide panels are above the capture limit, but the one sliding out is not captured,
    // so direction counts as well as width.
    const Row rows[] = {{"a wide slide-in", 300, 0, 300, 0}, {"a narrow slide-in", 150, 0, 60, 1}, {"a slide-out", 300, 1, -30, 1}};
    for (const Row& row : rows) {
        CUIFPanel* p = shownPanel(100, 100, row.width, 100);
        MMU::CRcPtr<CountingAction> clicks(new CountingAction);
        auto* button = new UIF::CUIFActionButton(10, 10, 100, 60, 1, 0);
        button->addClickAction(clicks.get());
        p->Add(button, false);
        auto* sibling = new UIF::CUIFActionButton(0, 0, 50, 50, 2, 0);
        MMU::CRcPtr<CountingAction> siblingClicks(new CountingAction);
        sibling->addClickAction(siblingClicks.get());
        screenPanel->Add(sibling, false);
        settle();
        MMU::CRcPtr<CUIFFader> fader(new CUIFFader(p, row.direction, row.dx, 0, 0, 400));
        fader->execute(nullptr);
        ticks(4);
        ASSERT_TRUE(fader->isActive()) << row.run;
        // The position is read at each call because the button stands elsewhere at the second tap.
        // After the slide-out it rests 30 pixels left of its start and must still take the touch
        // there.
        const auto tapButton = [&] {
            const int x = button->mReal.wLeft + 20;
            const int y = button->mReal.wTop + 20;
            press(x, y);
            releaseAt(x, y);
        };
        tapButton();
        press(20, 20);
        releaseAt(20, 20);
        EXPECT_EQ(clicks->runs, row.clicksWhileMoving) << row.run << ": while it moves";
        EXPECT_EQ(siblingClicks->runs, 1) << row.run << ": at rest beside it";
        // Four steps are left of the eight, so these ticks outlast the run.
        ticks(8);
        ASSERT_FALSE(fader->isActive()) << row.run;
        tapButton();
        EXPECT_EQ(clicks->runs, row.clicksWhileMoving + 1) << row.run << ": at rest";
        screenPanel->Remove(sibling, false);
        delete sibling;
        screenPanel->Remove(p, false);
        delete p;
    }
}

TEST_F(CUIFFaderTest, PositionFormReportsBasePlusThePath)
{
    MMU::CRcPtr<PositionLog> log(new PositionLog);
    // From the base 10, 20 the travel of 100 takes two steps in 100 ms: halfway gives 60 and the
    // end gives 110, with y unchanged.
    MMU::CRcPtr<CUIFFader> fader(new CUIFFader(1, 10, 20, 100, 0, 0, 100, log.get()));
    fader->execute(nullptr);
    settle();
    ticks(3);
    EXPECT_EQ(log->points, (std::vector<CUIFFader::Point>{{60, 20}, {110, 20}})) << "the first point (0, 0) does not move";
}

TEST_F(CUIFFaderTest, PageModelKeepsItsValueUntilTheSlideOutEnds)
{
    CUIFPanel* p = shownPanel(0, 0, 100, 50);
    MMU::CRcPtr<CUIFFader::CModel> page(new CUIFFader::CModel);
    page->setMax(5);
    uif_testing::Observer observer;
    page->attach(&observer);
    page->setValue(0);
    EXPECT_EQ(observer.calls, 1) << "the same value only notifies";
    MMU::CRcPtr<CUIFFader> exit(new CUIFFader(p, 1, -100, 0, 0, 200));
    MMU::CRcPtr<UIF::IUIFActionCB> registerExit(new CUIFFader::CModel::CActionRegisterExitValueFader(page.get(), exit.get()));
    // Registering happens when this action runs, not when it is built. From then on setValue()
    // starts the exit slide and keeps the new value waiting.
    registerExit->execute(nullptr);
    page->setValue(2);
    EXPECT_EQ(page->getValue(), 0);
    settle();
    // The slide of 200 ms takes four steps, so after three ticks the old value must still stand;
    // the two further ticks pass the end and let the 2 through.
    ticks(3);
    EXPECT_EQ(page->getValue(), 0);
    ticks(2);
    EXPECT_EQ(page->getValue(), 2);
    // The observer is declared after the model and so is destroyed before it; detaching keeps the
    // model from holding a pointer to a dead object.
    page->detach(&observer);
}
