// The embroidery view: mappings and margins by mode, style bits and step; the scene against
// golden dumps; dragging, panning, picking stitches and the border reference points; models.
#include "DrawerTesting.h"

#include <algorithm>

using namespace drawer_testing;
using UICEby::CUICEbyExtent;

namespace {

// The pixel counts compare whole colour values, so the stitches must be drawn in exactly this
// colour to be found.
constexpr COLORVAL kDesign = PegRGB(20, 60, 140);
// Appears for the outline of a design that leaves the hoop and for the border point columns. Tests
// without either expect no red pixel at all.
constexpr COLORVAL kRed = PegRGB(255, 0, 0);

// A hand-made fit of the model rectangle into the 240 x 136 widget at (0, 0) with margins.
CUICEbyViewMapping fitted(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t side,
                          std::int32_t marginTop, std::int32_t marginBottom)
{
    CUICEbyViewMapping mapping;
    // The right and bottom arguments are the last pixels inside the margins, counted from 0: with
    // a side margin of 10 the picture runs from x 10 to 239 - 10 = 229.
    mapping.fit(left, top, right, bottom, side, marginTop, 239 - side, 135 - marginBottom, true);
    return mapping;
}

}  // namespace

// One design and one drawer serve all cases, while style, step and drawer mode decide whether the
// hoop or the design is fitted and how much room stays around it.
TEST_F(DrawerTest, MarginsFollowStyleStepModeAndFit)
{
    zigzag(100, 100, 300, 300);
    // The hoop is fitted as (0, h, w, 0): its top is the larger y, because model y grows upwards
    // while pixels count downwards.
    const auto [w, h] = hoopSize();
    struct Case {
        const char* name;
        std::uint16_t style;
        float step;
        std::int32_t drawerMode;
        CUICEbyViewMapping want;
    };
    // A border point view keeps 30 pixels free on one side, and the repeat style turns the top
    // margin into a quarter of the height, 136 / 4 = 34. Steps -1 and 5 fit the design's own 100
    // to 300 square, step 8 the hoop even in mode 1.
    const std::vector<Case> cases = {
        {"hoop", 0, 0, 0, fitted(0, h, w, 0, 2, 2, 2)},
        {"design frame", CUICEbyDrawer::kStyleDesignFrame, 0, 0, fitted(0, h, w, 0, 10, 10, 10)},
        {"end point", CUICEbyDrawer::kStyleBorderEnd, 0, 0, fitted(0, h, w, 0, 2, 1, 30)},
        {"start point", CUICEbyDrawer::kStyleBorderStart, 0, 0, fitted(0, h, w, 0, 2, 30, 1)},
        {"end point repeat", CUICEbyDrawer::kStyleBorderEnd | CUICEbyDrawer::kStyleBorderRepeat, 0, 0,
         fitted(0, h, w, 0, 2, 136 / 4, 5)},
        {"step -1 in mode 1", 0, -1, 1, fitted(100, 300, 300, 100, 42, 10, 10)},
        {"step 8 wins over mode 1", 0, 8, 1, fitted(0, h, w, 0, 2, 2, 2)},
        {"all designs", 0, 5, 0, fitted(100, 300, 300, 100, 2, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the drawer would otherwise keep the mode of the case
        // before.
        on([&] { drawer->setMode(c.drawerMode); });
        bool valid = false;
        EXPECT_EQ(mappingOf(widget(c.style, c.step), &valid), c.want);
        EXPECT_TRUE(valid);
    }
}

TEST_F(DrawerTest, ADesignOutsideTheHoopGetsMargins5AndARedOutline)
{
    const auto [w, h] = hoopSize();
    // Reaches 300 units past the right edge of the hoop, while its other sides stay clear of the
    // matter being tested.
    zigzag(static_cast<float>(w - 200), 300, static_cast<float>(w + 300), 450);
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleHoop);
    // The view still fits the hoop, but with margins of 5 where a fitting design gets 2.
    EXPECT_EQ(mappingOf(panel), fitted(0, h, w, 0, 5, 5, 5));
    paint(panel);
    EXPECT_TRUE(matches(panel, "drawer-not-fitting"));
    const std::vector<COLORVAL> pixels = pixelsOf(panel);
    // Counted as well as compared with the dump, so the red outline is demanded even if the dump
    // is recorded again.
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kRed), 0);
}

TEST_F(DrawerTest, ModeZeroFitsTheHoopWithTheDesignInside)
{
    zigzag(100, 100, 300, 300);
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleHoop);
    paint(panel);
    EXPECT_TRUE(matches(panel, "drawer-mode0-hoop"));
    const std::vector<COLORVAL> pixels = pixelsOf(panel);
    // The counterpart of the test above: a design inside the hoop must not bring any red.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kRed), 0);
}

// HGD::CRect calls the smallest y its top: a design high in the hoop must be drawn in the
// upper half of the widget, not mirrored into the lower one.
TEST_F(DrawerTest, ADesignHighInTheHoopIsDrawnInTheUpperHalf)
{
    const float h = static_cast<float>(hoopSize().second);
    // Model y grows upwards, so h - 100 to h - 20 is a strip just below the hoop's upper edge.
    zigzag(300, h - 100, 420, h - 20);
    UIF::CUIFPanel* panel = widget(0);
    paint(panel);
    const std::vector<COLORVAL> pixels = pixelsOf(panel);
    // Pixels come row by row from the top, 240 to a row; 68 rows are half of the 136.
    const auto half = pixels.begin() + 240 * 68;
    EXPECT_GT(std::count(pixels.begin(), half, kDesign), 0);
    EXPECT_EQ(std::count(half, pixels.end(), kDesign), 0);
}

TEST_F(DrawerTest, GridModeTwoDrawsGridAndCrossHairAndBit0800Neither)
{
    zigzag(100, 100, 300, 300);
    UIF::CUIFPanel* plain = widget(CUICEbyDrawer::kStyleHoop);
    paint(plain);
    // Taken before a grid mode is announced, this picture is the yardstick for both the grid and
    // the style bit that suppresses it.
    const std::vector<COLORVAL> withoutGrid = pixelsOf(plain);
    announce(CUICEbyDrawer::kGridModeParameter, 2);
    on([&] { EXPECT_EQ(drawer->getGridMode(), 2); });
    paint(plain);
    EXPECT_TRUE(matches(plain, "drawer-grid-mode2"));
    // Makes sure the grid left a trace; without this the last comparison of the test would prove
    // nothing.
    EXPECT_NE(pixelsOf(plain), withoutGrid);
    announce(CUICEbyDrawer::kGridModeParameter, 1);
    paint(plain);
    EXPECT_TRUE(matches(plain, "drawer-grid-mode1"));
    UIF::CUIFPanel* noGrid = widget(CUICEbyDrawer::kStyleHoop | CUICEbyDrawer::kStyleNoGrid);
    // The grid is switched on again for this paint, so its absence can come from the style bit
    // alone.
    announce(CUICEbyDrawer::kGridModeParameter, 2);
    paint(noGrid);
    EXPECT_EQ(pixelsOf(noGrid), withoutGrid);
}

TEST_F(DrawerTest, ModesOutsideZeroToEightAndAMissingDesignPaintNothing)
{
    zigzag(100, 100, 300, 300);
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleHoop);
    // 9 is the first value above the range.
    on([&] { drawer->setMode(9); });
    paint(panel);
    EXPECT_TRUE(untouched(panel));
    // Starts as true so that the check below shows mappingOf really cleared it.
    bool valid = true;
    mappingOf(panel, &valid);
    EXPECT_FALSE(valid);

    on([&] {
        // Back to a mode that paints, which leaves the missing design as the sole reason for the
        // empty widget.
        drawer->setMode(0);
        drawer->setDesign(nullptr);
    });
    paint(panel);
    EXPECT_TRUE(untouched(panel));
    // A second paint with the design still missing: the message must stay at one entry and not be
    // repeated for every paint.
    paint(panel);
    const std::vector<std::string> texts = lines.texts("UICEby");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "CUICEbyDrawer: draw without a design"), 1);
}

// Feeds pointer events straight into the move action, then ends the drag with a pointing-state
// message, which is what the drawer waits for.
TEST_F(DrawerTest, ADragMovesTheDesignByTheModelDeltaUntilTheRelease)
{
    addDesign(100, 100, 300, 300);
    on([&] { combined->selectDesign(0); });
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleHoop);
    const CUICEbyViewMapping mapping = mappingOf(panel);
    // The pixel step of the drag is turned into model units by mapping two points and taking their
    // difference, so the mapping's own offset cancels out.
    std::int32_t x0 = 0, y0 = 0, x1 = 20, y1 = -10;
    mapping.toModel(x0, y0);
    mapping.toModel(x1, y1);
    MMU::CRcPtr<UIF::IUIFActionPosCB> move;
    on([&] { move = drawer->getMoveDesignAction(); });
    UIF::CUIFPointerEvent event;
    event.dx = 20;
    event.dy = -10;
    // The event does not have pressed set yet, so the design must stay where it is.
    on([&] { move->onPointer(panel, event); });
    std::int32_t left = 0, low = 0;
    extentOf(left, low);
    EXPECT_EQ(left, 100);
    event.pressed = true;
    on([&] { move->onPointer(panel, event); });
    extentOf(left, low);
    EXPECT_EQ(left, 100 + x1 - x0);
    EXPECT_EQ(low, 100 + y1 - y0);
    // Guards the direction: 10 pixels up the screen must be a rise in model y.
    EXPECT_GT(y1 - y0, 0);
    on([&] {
        EXPECT_TRUE(drawer->isMoving());
        // The artistic view is off while the drag lasts and comes back with the release.
        EXPECT_FALSE(UICEby::CUICEbyCombinedDesign::isArtisticView());
        PDCI::CMsgPDCPointingStateChanged::CMsgPDCPointingStateChangedSender sender;
        sender.send(std::int32_t(PDCI::CMsgPDCPointingStateChanged::eRelease), 1, 0, 0);
    });
    // Delivers the release message; before this the drawer may still count as moving.
    ui.flush();
    on([&] {
        EXPECT_FALSE(drawer->isMoving());
        EXPECT_TRUE(UICEby::CUICEbyCombinedDesign::isArtisticView());
    });
}

TEST_F(DrawerTest, PanningInTheNeedleZoomStopsAt30000)
{
    zigzag(100, 100, 300, 300);
    // The reported hoop position (250, 150) becomes the centre of the needle zoom.
    on([&] { hoop->receiveHoopStatus(hoop_testing::status(13, 0, 250, 150)); });
    UIF::CUIFPanel* panel = widget(0);
    on([&] {
        drawer->setPanEnabled(true);
        // Panning counts as enabled just in the zoom, so the switch shows no effect until mode 6
        // is set.
        EXPECT_FALSE(drawer->isPanEnabled());
        drawer->setMode(6);
        EXPECT_TRUE(drawer->isPanEnabled());
        std::int32_t x = 0, y = 0;
        drawer->getZoomCenter(x, y);
        EXPECT_EQ(x, 250);
        EXPECT_EQ(y, 150);
    });
    // 272 pixels high: 4 model units a pixel, the hoop position in the middle of the widget.
    CUICEbyViewMapping mapping = mappingOf(panel);
    std::int32_t x = 250, y = 150;
    mapping.toScreen(x, y);
    // The middle of the widget in whole pixels: 239 / 2 = 119 and 135 / 2 = 67.
    EXPECT_EQ(x, 119);
    EXPECT_EQ(y, 67);
    // Steps add up and are cut at 30000 either way, and the next step counts from the cut value.
    // In x, 20000 + 20000 stops at 30000, then 30000 - 70000 stops at -30000; in y, -30000 + 5
    // gives -29995.
    const std::vector<std::pair<std::int32_t, std::int32_t>> steps = {{20000, -20000}, {20000, -20000}, {-70000, 5}};
    const std::vector<std::pair<std::int32_t, std::int32_t>> offsets = {{20000, -20000}, {30000, -30000}, {-30000, -29995}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        on([&] {
            // In the zoom the same call shifts the view and leaves the design alone, as the extent
            // below confirms.
            drawer->moveDesign(panel, steps[i].first, steps[i].second);
            drawer->getPanOffset(x, y);
        });
        EXPECT_EQ(std::make_pair(x, y), offsets[i]) << i;
    }
    std::int32_t left = 0, low = 0;
    extentOf(left, low);
    EXPECT_EQ(left, 100);
    // Leaving the zoom drops the offset.
    on([&] { drawer->setMode(0); drawer->getPanOffset(x, y); });
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(DrawerTest, TheStitchRadiusIs12Or20PixelsInModelUnits)
{
    CUICEbyViewMapping mapping;
    mapping.setScreenSpanX(3);
    mapping.setModelSpanX(10);
    // 10 model units to 3 pixels: 12 * 10 / 3 = 40. On the 800 x 480 screen it is 20 * 10 / 3 =
    // 66.7, cut to 66.
    EXPECT_EQ(CUICEbyDrawer::stitchRadius(mapping), 40);
    L32Screen wide{PegRect(0, 0, 799, 479)};
    // The screen pointer is global to the GUI library.
    PegThing::SetScreenPtr(&wide);
    EXPECT_EQ(CUICEbyDrawer::stitchRadius(mapping), 66);
    // Must be put back before the test ends, as wide is a local object and later tests would draw
    // through a dangling pointer.
    PegThing::SetScreenPtr(&screen);
}

TEST_F(DrawerTest, ATouchPicksTheNearestStitchOfTheSelectedDesign)
{
    design({{100, 100}, {200, 100}, {300, 100}});
    design({{210, 130}, {600, 400}});
    UIF::CUIFPanel* panel = widget(0);
    const CUICEbyViewMapping mapping = mappingOf(panel);
    // Exactly the first stitch of the second design, and about 32 units from (200, 100) in the
    // first one.
    std::int32_t x = 210, y = 130;
    mapping.toScreen(x, y);
    MMU::CRcPtr<UIF::IUIFActionPosCB> pick;
    on([&] { pick = drawer->getSelectStitchAction(); });
    // The other design's stitch is nearer, but the selected design has one inside the radius.
    on([&] { combined->selectDesign(0); });
    on([&] { pick->onPosition(panel, x, y); });
    // Stitch 1 is (200, 100), the nearest within the selected design.
    on([&] { EXPECT_EQ(combined->getCurrentStitch(), 1); });
    on([&] { combined->selectDesign(1); });
    on([&] { pick->onPosition(panel, x, y); });
    // Stitch numbers run on through the combination: the first design holds 0 to 2, so the second
    // one starts at 3.
    on([&] { EXPECT_EQ(combined->getCurrentStitch(), 3); });
    std::vector<std::string> told = notifications();
    EXPECT_NE(std::find_if(told.begin(), told.end(), [](const std::string& t) { return t.rfind("nearest", 0) == 0 && t.find(" 1 ") != std::string::npos; }),
              told.end());
}

TEST_F(DrawerTest, BorderPointsSetByTouchAreStoredAsOffsetsAndMarked)
{
    addDesign(200, 150, 400, 350);
    on([&] { combined->selectDesign(0); });
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleHoop | CUICEbyDrawer::kStyleBorderStart);
    const CUICEbyViewMapping mapping = mappingOf(panel);
    // The points are picked in model units and turned into pixels, because the actions receive
    // widget positions.
    std::int32_t endX = 100, endY = 130, startX = 150, startY = 80;
    mapping.toScreen(endX, endY);
    mapping.toScreen(startX, startY);
    on([&] {
        drawer->getBorderRefEndPointAction()->onPosition(panel, endX, endY);
        drawer->getBorderRefStartPointAction()->onPosition(panel, startX, startY);
    });
    // The expected points are mapped back from the whole pixels, since rounding can shift them
    // from the model values chosen above.
    std::int32_t wantEndX = endX, wantEndY = endY, wantStartX = startX, wantStartY = startY;
    mapping.toModel(wantEndX, wantEndY);
    mapping.toModel(wantStartX, wantStartY);
    // The offsets travel with the design.
    on([&] { combined->applyTransformation(UICEby::CUICEbyCombinedDesign::kMoveBy, 30, -20); });
    std::int32_t x = 0, y = 0;
    on([&] { combined->getEndPosition(x, y); });
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(wantEndX + 30, wantEndY - 20));
    on([&] { combined->getStartPosition(x, y); });
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(wantStartX + 30, wantStartY - 20));
    paint(panel);
    EXPECT_TRUE(matches(panel, "drawer-border-start-point"));
    UIF::CUIFPanel* endView = widget(CUICEbyDrawer::kStyleHoop | CUICEbyDrawer::kStyleBorderEnd, 0, 240, 136, 240, 136);
    paint(endView);
    EXPECT_TRUE(matches(endView, "drawer-border-end-point"));
}

TEST_F(DrawerTest, TheSwitchModelsFollowAndSetTheDrawer)
{
    // Records requests for the grid parameter, through which the grid model has to go.
    auto& grid = makeOn<param_ui_testing::RequestLog>(ui, std::vector<std::int32_t>{CUICEbyDrawer::kGridModeParameter});
    on([&] {
        CUICEbyDrawer::CModelZoom* zoom = drawer->getZoomModel();
        CUICEbyDrawer::CModelPan* pan = drawer->getPanModel();
        EXPECT_FALSE(pan->isVisible());
        // Switching the zoom on sets mode 6 and makes the pan switch visible; switching it off
        // returns to mode 0 and clears the pan switch.
        zoom->setValue(1);
        EXPECT_EQ(drawer->getMode(), 6);
        EXPECT_TRUE(zoom->isSelected());
        EXPECT_TRUE(pan->isVisible());
        pan->setValue(0.5F);
        // The switch knows on and off, so 0.5 reads back as 1.
        EXPECT_EQ(pan->getValue(), 1.0F);
        zoom->setValue(0);
        EXPECT_EQ(drawer->getMode(), 0);
        EXPECT_EQ(pan->getValue(), 0.0F);
        drawer->getGridModel()->setValue(2.7F);
    });
    // The grid request is a message and has to be delivered before the log is read. The fraction
    // of 2.7 is dropped on the way.
    ui.flush();
    EXPECT_EQ(grid.take(), std::vector<std::string>{"change 591=2 "});
}

TEST_F(DrawerTest, DesignExtentsAreLimitedTo200UnitsAroundTheHoopUnlessRepeating)
{
    const auto [w, h] = hoopSize();
    // Runs 500 units past the hoop's right edge, of which the normal view keeps 200.
    zigzag(100, 100, static_cast<float>(w + 500), 300);
    on([&] { drawer->setMode(1); });
    // It does not fit the hoop: margins 5.
    EXPECT_EQ(mappingOf(widget(0)), fitted(100, 300, w + 200, 100, 5, 5, 5));
    // The repeat preview keeps the whole extent and grows it by half its height above and below.
    EXPECT_EQ(mappingOf(widget(CUICEbyDrawer::kStyleBorderRepeat)), fitted(100, 400, w + 500, 0, 5, 5, 5));
    bool valid = false;
    CUICEbyViewMapping turned;
    // Step 7 shows the hoop turned. With margins of 5 the last pixels are 239 - 5 = 234 and 135 -
    // 5 = 130.
    turned.fitRotated(0, h, w, 0, 5, 5, 234, 130, true);
    EXPECT_EQ(mappingOf(widget(0, 7), &valid), turned);
    EXPECT_TRUE(valid);
    // No stop layer selected: the stop-layer mode shows nothing.
    mappingOf(widget(0, 2), &valid);
    EXPECT_FALSE(valid);
}

TEST_F(DrawerTest, TheEndPointColumnIsDrawnOnlyWhenTheStartPointLiesElsewhere)
{
    addDesign(200, 150, 400, 350);
    on([&] { combined->selectDesign(0); });
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleBorderStart);
    // Paints afresh on each call, so the count reflects the offsets set just before. It returns
    // red pixels, not columns.
    const auto redColumns = [&] {
        paint(panel);
        const std::vector<COLORVAL> pixels = pixelsOf(panel);
        return std::count(pixels.begin(), pixels.end(), kRed);
    };
    on([&] {
        combined->setEndOffset(100, 0, true);
        combined->setStartOffset(120, 0, true);
    });
    // A column over the full height has 136 pixels, so more than that means red beyond a single
    // column.
    EXPECT_GT(redColumns(), 136);
    // Now both points share the offset 100, and no red may be left at all.
    on([&] { combined->setStartOffset(100, 0, true); });
    EXPECT_EQ(redColumns(), 0);
}

TEST_F(DrawerTest, TheRepeatPreviewDrawsTheNeighbouringRepeats)
{
    addDesign(200, 150, 400, 350);
    on([&] {
        combined->selectDesign(0);
        // Both points are pinned to offset 0, so the dump does not depend on where they stood
        // before.
        combined->setEndOffset(0, 0, true);
        combined->setStartOffset(0, 0, true);
    });
    on([&] { drawer->setMode(1); });
    UIF::CUIFPanel* panel = widget(CUICEbyDrawer::kStyleBorderRepeat);
    paint(panel);
    EXPECT_TRUE(matches(panel, "drawer-border-repeat"));
}

TEST_F(DrawerTest, HoopNotificationsMoveTheZoomCentre)
{
    on([&] {
        hoop->receiveHoopStatus(hoop_testing::status(13, 0, 250, 150));
        std::int32_t x = 0, y = 0;
        drawer->getZoomCenter(x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(250, 150));
        // Called directly in place of a real change of hoop. The old position no longer applies,
        // so the centre falls back to (0, 0) until a new status arrives.
        drawer->hoopSelectionChanged();
        drawer->getZoomCenter(x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    });
}

TEST_F(DrawerTest, CloseUpsUseFixedScalesAroundTheNeedleOrABorderPoint)
{
    addDesign(200, 150, 400, 350);
    on([&] {
        hoop->receiveHoopStatus(hoop_testing::status(13, 0, 250, 150));
        // The end point is counted from the design's left edge and upper side, so the offset (10,
        // 0) lies at (200 + 10, 350).
        combined->setEndOffset(10, 0, true);
    });
    struct Case {
        const char* name;
        std::uint16_t style;
        float step;
        int width;
        std::int32_t screenSpan, modelSpan, modelX, modelY;
    };
    // The scale is screen span to model span: step 3 shows 3 units on 4 pixels, or on 10 in the
    // 300 pixel widget, and step 4 shows 3 units on one pixel. Step 4 centres on the end point
    // with its style bit and on the needle without.
    const std::vector<Case> cases = {
        {"needle, narrow", 0, 3, 240, 4, 3, 250, 150},
        {"needle, wide", 0, 3, 300, 10, 3, 250, 150},
        {"end point", CUICEbyDrawer::kStyleBorderEnd, 4, 240, 1, 3, 210, 350},
        {"border close-up at the needle", 0, 4, 240, 1, 3, 250, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool valid = false;
        const CUICEbyViewMapping m = mappingOf(widget(c.style, c.step, c.width), &valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ(m.getScreenSpanX(), c.screenSpan);
        EXPECT_EQ(m.getModelSpanY(), c.modelSpan);
        EXPECT_EQ(std::make_pair(m.getModelCenterX(), m.getModelCenterY()), std::make_pair(c.modelX, c.modelY));
        // The centre pixel is rounded down: (240 - 1) / 2 = 119, (300 - 1) / 2 = 149 and, for the
        // height of 136, 67.
        EXPECT_EQ(std::make_pair(m.getScreenCenterX(), m.getScreenCenterY()), std::make_pair((c.width - 1) / 2, 67));
    }
}
