// The zoomable views of the embroidery view: zoom steps, pinch, rotate, two-finger tap and
// pan gestures on an attached widget, and the visible area framed by a second widget.
#include "DrawerTesting.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ui/UICEby/CUICEbyDrawerView.h"
#include "ui/UICEby/CUICEbyDrawerViewModels.h"

using namespace drawer_testing;
using UICEby::CUICEbyExtent;
using View = UICEby::CUICEbyDrawer::CView;

namespace {

constexpr COLORVAL kViewRed = PegRGB(255, 0, 0);

UIF::CUIFGestureEvent gestureOf(std::int32_t kind, float value, std::int32_t x = 120, std::int32_t y = 68, std::int32_t dx = 0,
                                std::int32_t dy = 0)
{
    return UIF::CUIFGestureEvent{dx, dy, kind, x, y, std::bit_cast<std::int32_t>(value)};
}

class DrawerViewTest : public DrawerTest {
protected:
    // The base fixture has to be set up first, because the design, the drawer and the widget come
    // from it. Executing the init action attaches the panel to the view, so every test starts with
    // an attached widget at its home mapping and one selected design.
    void SetUp() override
    {
        DrawerTest::SetUp();
        addDesign(100, 100, 300, 300);
        on([&] { combined->selectDesign(0); });
        panel = widget(CUICEbyDrawer::kStyleHoop);
        on([&] {
            view = drawer->getView("main");
            MMU::CRcPtr<UIF::IUIFActionCB> init(drawer->getInitViewAction("main"));
            init->execute(panel);
        });
    }
    void TearDown() override
    {
        // The visible area is static and outlives the fixture. Setting an empty extent stops a
        // test that ends while zoomed from passing its area on to the next one.
        CUICEbyDrawer::setVisibleArea(CUICEbyExtent{});
        DrawerTest::TearDown();
    }
    // A new gesture action is fetched for every event and released after it, so whatever is kept
    // between two gestures lies in the view, not in the action.
    void gesture(const UIF::CUIFGestureEvent& event)
    {
        on([&] {
            MMU::CRcPtr<UIF::IUIFActionGestureCB> action(drawer->getGestureAction("main"));
            action->onGesture(panel, event);
        });
    }
    void zoomIn(float steps)
    {
        on([&] { drawer->getZoomInModel("main")->setValue(steps); });
    }
    // The mapping is returned as a copy. A test can therefore keep one as its home position and
    // compare it after later gestures.
    CUICEbyViewMapping current()
    {
        CUICEbyViewMapping mapping;
        on([&] { mapping = view->getMapping(); });
        return mapping;
    }
    // The screen point of a model point under the view's mapping.
    std::pair<std::int32_t, std::int32_t> onScreen(std::int32_t x, std::int32_t y)
    {
        // toScreen() replaces its arguments with the result. Here these are the by-value
        // parameters, so the caller's numbers stay as they were.
        current().toScreen(x, y);
        return {x, y};
    }

    UIF::CUIFPanel* panel = nullptr;
    View* view = nullptr;
};

}  // namespace

TEST_F(DrawerViewTest, TheWholeHoopIsLevelZeroAndTheZoomStepsGiveTheirScaleFractions)
{
    on([&] {
        EXPECT_EQ(view->getZoomLevel(), 0.0F);
        EXPECT_FALSE(view->isPanning());
        EXPECT_FALSE(drawer->getIsPanningModel("main")->isVisible());
        EXPECT_FLOAT_EQ(view->getMinScale(), view->getFitScale());
        EXPECT_FLOAT_EQ(view->getMaxScale(), 4.0F / 3.0F);
    });
    // Taken before the first zoom step, because every expected span below is worked out from the
    // home mapping's model span.
    const CUICEbyViewMapping home = current();
    EXPECT_EQ(mappingOf(panel), home);  // the attached widget is mapped by its view
    // Indexed by the zoom step: step 3 gives the minimum scale plus 0.15 of the range up to the
    // maximum. Step 5 is the maximum itself and step 0 the minimum.
    const float fractions[] = {0.0F, 0.05F, 0.1F, 0.15F, 0.2F, 1.0F};
    // Step 0 comes last, so it is reached from the greatest zoom and shows the way back, with
    // panning off again.
    for (int v : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(v);
        zoomIn(static_cast<float>(v));
        float minScale = 0, maxScale = 0;
        on([&] {
            minScale = view->getMinScale();
            maxScale = view->getMaxScale();
            EXPECT_FLOAT_EQ(drawer->getZoomInModel("main")->getValue(), static_cast<float>(v));
            EXPECT_EQ(view->isPanning(), v > 0);
        });
        // The screen span is the model span times the scale. The mapping holds whole pixels, hence
        // the tolerance of one pixel in the comparison.
        const double want = home.getModelSpanX() * (minScale + (maxScale - minScale) * fractions[v]);
        EXPECT_NEAR(current().getScreenSpanX(), want, 1.0);
        EXPECT_EQ(current().getScreenSpanY(), current().getScreenSpanX());
    }
}

TEST_F(DrawerViewTest, APinchBelowTheFitScaleReturnsHomeAndAboveItZoomsAtTheFingers)
{
    const CUICEbyViewMapping home = current();
    gesture(gestureOf(View::kZoom, 1.5F, 100, 60));
    const CUICEbyViewMapping pinched = current();
    float fit = 0;
    on([&] { fit = view->getFitScale(); });
    // The product is formed in float and then truncated, and the comparison is exact. Working in
    // double or rounding instead can shift the expected span by one pixel.
    EXPECT_EQ(pinched.getScreenSpanX(), static_cast<std::int32_t>(static_cast<float>(home.getModelSpanX()) * fit * 1.5F));
    EXPECT_EQ(pinched.getScreenCenterX(), 100);
    on([&] { EXPECT_EQ(view->getZoomLevel(), 0.0F); });  // a pinch leaves the level alone
    // The view stands at 1.5 times the fit scale. Halving that gives 0.75 times the fit, and half
    // of the fit itself is lower still, so either way the result is below the fit and the home
    // mapping returns.
    gesture(gestureOf(View::kZoom, 0.5F));
    EXPECT_EQ(current(), home);
}

TEST_F(DrawerViewTest, ARotateTurnsTheDesignByTheAngleLessWholeTurns)
{
    const struct {
        float value;
        float turn;
    } cases[] = {{370.0F, 10.0F}, {-370.0F, -10.0F}, {720.0F, 0.0F}, {45.0F, 45.0F}};
    const auto rotation = [&] {
        // The value -1000 stands for no entry for the selected design. The assertion on the angle
        // before each turn stops the test if it comes back.
        float degrees = -1000;
        on([&] {
            if (auto* entry = combined->findEntry(combined->getSelectedDesign())) degrees = entry->getRotation();
        });
        return degrees;
    };
    gesture(gestureOf(View::kRotate, 0.0F));  // the combination makes its entries
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const float before = rotation();
        gesture(gestureOf(View::kRotate, c.value));
        const float after = rotation();
        ASSERT_NE(before, -1000);
        // The remainder brings the difference into -180 to 180, so it does not matter whether the
        // stored angle is kept within one turn. For a value of 370 a change of 10, 370 or -350 all
        // count as 10.
        EXPECT_NEAR(std::remainder(after - before, 360.0F), c.turn, 0.001F);
    }
}

TEST_F(DrawerViewTest, TwoFingerTapsToggleTheGridAndReturnHome)
{
    auto& grid = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{CUICEbyDrawer::kGridModeParameter});
    const CUICEbyViewMapping home = current();
    // The view is zoomed only once, before the loop. The first tap therefore has to bring it home,
    // and the later ones show that a tap at home leaves the mapping alone.
    zoomIn(5);
    const struct {
        std::int32_t before;
        const char* request;
    } cases[] = {{0, "change 591=2 "}, {2, "change 591=0 "}, {1, "change 591=0 "}};
    // A grid mode of 0 is switched to 2, while both 1 and 2 are switched to 0. The mode is
    // announced first because the tap chooses its request from the value in force.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        announce(CUICEbyDrawer::kGridModeParameter, c.before);
        gesture(gestureOf(View::kTwoFingerTap, 0.0F));
        ui.flush();
        // Each case expects its own request and no other, so the log has to be emptied by every
        // take().
        EXPECT_EQ(grid.take(), std::vector<std::string>{c.request});
        EXPECT_EQ(current(), home);
    }
}

TEST_F(DrawerViewTest, APanKeeps150PixelsOfTheHoopInTheWidget)
{
    const auto [w, h] = hoopSize();
    zoomIn(5);
    const PegRect r = panel->mReal;
    // One long drag, or small drags of 7 pixels each until the view stops: both end with the
    // hoop's far edge 150 pixels inside the widget's edge.
    const struct {
        const char* name;
        std::int32_t dx, dy;
    } cases[] = {{"right", 100000, 0},        {"left in small drags", -7, 0}, {"right in small drags", 7, 0},
                 {"left", -100000, 0},        {"up", 0, -100000},             {"down in small drags", 0, 7},
                 {"up in small drags", 0, -7}, {"down", 0, 100000}};
    // The order matters: each case with small drags starts at the limit reached by the case before
    // it, on the opposite side, and so crosses the whole range.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A drag that leaves the mapping unchanged has met the limit and ends the loop. The bound
        // of 10000 only ends a pan that never settles, and a long drag needs just a second pass to
        // find that nothing moves.
        for (int drag = 0; drag < 10000; ++drag) {
            const CUICEbyViewMapping before = current();
            on([&] { view->pan(c.dx, c.dy); });
            const CUICEbyViewMapping after = current();
            if (after == before) break;
            // Each case drags along one axis, so the sum of both centre differences is the signed
            // movement on that axis. It may be shorter than the drag at the limit, but a drag of 7
            // must not move the view by more than 7.
            const std::int32_t moved = after.getScreenCenterX() - before.getScreenCenterX() + after.getScreenCenterY() -
                                       before.getScreenCenterY();
            ASSERT_LE(std::abs(moved), std::abs(c.dx + c.dy)) << "drag " << drag;
        }
        // Model y grows upwards, so (0, 0) is the hoop's lower left corner on the screen and (w,
        // h) its upper right one.
        const auto [x0, y0] = onScreen(0, 0);
        const auto [x1, y1] = onScreen(w, h);
        if (c.dx > 0) {
            // Dragged to the right, the hoop leaves the widget through its right side, so its left
            // edge is the last part to be seen and the one that stops.
            EXPECT_EQ(x0, r.wRight - 150);
        }
        if (c.dx < 0) {
            EXPECT_EQ(x1, r.wLeft + 150);
        }
        if (c.dy < 0) {
            // Dragged up, the hoop's lower edge is the one that stays visible, which is y0 because
            // of the upward model axis.
            EXPECT_EQ(y0, r.wTop + 150);
        }
        if (c.dy > 0) {
            EXPECT_EQ(y1, r.wBottom - 150);
        }
    }
}

TEST_F(DrawerViewTest, ASecondWidgetFramesTheVisibleAreaInRedWhileZoomed)
{
    // Painted on its own over the same place as the zoomed widget.
    UIF::CUIFPanel* overview = widget(CUICEbyDrawer::kStyleVisibleArea);
    // The overview is painted anew at every call, so the count belongs to the visible area in
    // force at that moment and not to an earlier frame.
    const auto redCount = [&] {
        paint(overview);
        const std::vector<COLORVAL> pixels = pixelsOf(overview);
        return std::count(pixels.begin(), pixels.end(), kViewRed);
    };
    EXPECT_EQ(redCount(), 0);
    on([&] { hoop->setPosition(360, 250); });  // the needle in the middle: zooming centres on it
    zoomIn(5);
    CUICEbyExtent area = CUICEbyDrawer::getVisibleArea();
    ASSERT_FALSE(area.isEmpty());
    // The widget's upper left pixel, taken back to the model, must be the area's left and greatest
    // y, since screen y grows downwards and model y upwards. toModel() overwrites both variables.
    std::int32_t left = panel->mReal.wLeft, top = panel->mReal.wTop;
    current().toModel(left, top);
    EXPECT_EQ(area.left, left);
    EXPECT_EQ(area.maxY, top);
    EXPECT_GT(redCount(), 0);
    // The frame's corner sits where the overview maps the area's corner.
    std::int32_t x = area.left, y = area.maxY;
    mappingOf(overview).toScreen(x, y);
    // The corner may fall outside the overview, where no pixel of it can be read. The check is
    // then skipped and the count of red pixels above has to do.
    if (x >= overview->mReal.wLeft && y >= overview->mReal.wTop && x <= overview->mReal.wRight && y <= overview->mReal.wBottom) {
        EXPECT_EQ(screen.GetDrawingRow(y)[x] & PegRGBMask, kViewRed);
    }
    // Back at level 0 the whole hoop is shown, so the visible area is emptied and the next
    // painting of the overview has no frame.
    zoomIn(0);
    EXPECT_TRUE(CUICEbyDrawer::getVisibleArea().isEmpty());
    EXPECT_EQ(redCount(), 0);
}

TEST_F(DrawerViewTest, ExitingDetachesAndTheWidgetIsMappedFromTheModeAgain)
{
    zoomIn(5);
    EXPECT_EQ(mappingOf(panel), current());
    on([&] {
        MMU::CRcPtr<UIF::IUIFActionCB> exit(drawer->getExitViewAction("main"));
        exit->execute(panel);
        EXPECT_EQ(view->getWidget(), nullptr);
        EXPECT_EQ(drawer->getInitViewAction(""), nullptr);
        EXPECT_EQ(drawer->getZoomInModel(""), drawer->getZoomModel());
    });
    // The view keeps its zoomed mapping after it has let go of the widget, so current() can still
    // be asked. The widget's own mapping must no longer follow it.
    EXPECT_NE(mappingOf(panel), current());
}

TEST_F(DrawerViewTest, AHoopOfNoSizeGivesZoomLevelZeroWithoutADivisionByZero)
{
    on([&] {
        hoop->selectHoop(9, true);  // no such hoop: no size
        // Attaching again after the change of hoop makes the view work out its scales from a hoop
        // without size, which is where a division by zero could arise.
        view->init(panel);
        EXPECT_EQ(view->getZoomLevel(), 0.0F);
        // A division by zero in float gives infinity or NaN instead of stopping the program, so
        // the scale is tested for being finite.
        EXPECT_TRUE(std::isfinite(view->getMinScale()));
        view->setZoomLevel(0.5F);
        EXPECT_EQ(view->getZoomLevel(), 0.5F);
    });
}

TEST_F(DrawerViewTest, DragActionsMoveTheDesignOrPanAndIgnoreMovesWithThePointerUp)
{
    std::int32_t left0 = 0, low0 = 0;
    // The design's corner is read before and after each drag, which tells the two effects apart: a
    // move changes it, a pan changes only the view's mapping.
    extentOf(left0, low0);
    on([&] {
        MMU::CRcPtr<UIF::IUIFActionPosCB> moveOrPan(drawer->getMoveOrPanAction("main"));
        moveOrPan->onPointer(panel, UIF::CUIFPointerEvent{40, 0, 0, 0, false});  // pointer up
        moveOrPan->onPointer(panel, UIF::CUIFPointerEvent{40, 0, 0, 0, true});   // not zoomed: moves the design
    });
    std::int32_t left1 = 0, low1 = 0;
    extentOf(left1, low1);
    // At the home scale the hoop is shrunk into the widget, so one pixel covers more than one
    // model unit and a drag of 40 pixels moves the design by more than 50. The vertical drag is 0,
    // so the lower edge stays.
    EXPECT_GT(left1, left0 + 50);
    EXPECT_EQ(low1, low0);
    zoomIn(5);
    const CUICEbyViewMapping before = current();
    on([&] {
        MMU::CRcPtr<UIF::IUIFActionPosCB> moveOrPan(drawer->getMoveOrPanAction("main"));
        moveOrPan->onPointer(panel, UIF::CUIFPointerEvent{5, 3, 0, 0, true});  // zoomed: pans
    });
    EXPECT_NE(current(), before);
    std::int32_t left2 = 0, low2 = 0;
    extentOf(left2, low2);
    // The drag while zoomed went to the view, so the design's extent has to be the one left by the
    // first drag.
    EXPECT_EQ(left2, left1);
}

TEST_F(DrawerViewTest, ZoomingAtAPointKeepsTheTouchedPointUnderTheFingerOnlyWhenZoomingIn)
{
    std::int32_t mx = 100, my = 40;
    // Turns the pixel (100, 40) into the model point beneath it. This has to happen before the
    // zoom, so that the same model point can be looked up on the screen afterwards.
    current().toModel(mx, my);
    on([&] { view->zoomAtPoint(100, 40, 0.5F); });
    EXPECT_EQ(onScreen(mx, my), std::make_pair(100, 40));
    // Zooming out only sets the level: the mapping is the one of that level from home.
    on([&] { view->zoomAtPoint(100, 40, -0.25F); });
    const CUICEbyViewMapping out = current();
    on([&] {
        // The third argument is added to the level: 0 + 0.5 - 0.25 = 0.25.
        EXPECT_FLOAT_EQ(view->getZoomLevel(), 0.25F);
        // Going through 0.3 makes the following 0.25 a real change of level, so the mapping
        // compared below is the one set by the level alone.
        view->setZoomLevel(0.3F);
        view->setZoomLevel(0.25F);
    });
    EXPECT_EQ(current(), out);
}

TEST_F(DrawerViewTest, AHomeScaleHighInTheRangeStartsAboveLevelOneAndTheNextChangeLimitsIt)
{
    UIF::CUIFPanel* closeUp = widget(CUICEbyDrawer::kStyleHoop, 1);  // the current design fitted
    on([&] {
        // The view is attached to a second widget here, so the levels below belong to the close-up
        // and not to the panel of the fixture.
        view->init(closeUp);
        EXPECT_GT(view->getZoomLevel(), 1.0F);
        // The level lies above 1 at first, so a step of 0.1 upwards ends in a lower value: the sum
        // is limited to exactly 1.
        view->zoomAtPoint(120, 68, 0.1F);
        EXPECT_EQ(view->getZoomLevel(), 1.0F);
    });
}

TEST_F(DrawerViewTest, TheWidgetsGestureMessagesReachTheViewThroughItsGestureList)
{
    const CUICEbyViewMapping home = current();
    on([&] {
        MMU::CRcPtr<UIF::IUIFActionGestureCB> action(drawer->getGestureAction("main"));
        // The action is put into the widget's gesture list and the local reference is held until
        // the message has been handled in the same block.
        panel->addGestureCB(action.get());
        PegMessage pinch(PM_ZOOM);
        pinch.Point = PegPoint{100, 60};
        pinch.SetFloatData(2.0F);
        panel->Message(pinch);
    });
    // The scale is read back from the home mapping and doubled by the pinch. If 720 units took 180
    // pixels, the scale would be 0.25, the pinched one 0.5 and the new span 360 pixels.
    const float scale = static_cast<float>(home.getScreenSpanX()) / static_cast<float>(home.getModelSpanX()) * 2.0F;
    EXPECT_EQ(current().getScreenSpanX(), static_cast<std::int32_t>(static_cast<float>(home.getModelSpanX()) * scale));
    EXPECT_EQ(current().getScreenCenterX(), 100);
}
