// The stitch editor on the display: the drawing through its stitch view (the width band, the
// millimetre grid of a dense view and its dots with the grid on, none of either on a sparse
// view, the selected range, triple stitches, the marks, repetitions with the return line),
// the view scrolled to a point asked for, and touches that reach the editor through the
// widget's pointer callbacks.
#include "ui/UICSew/SewTesting.h"

#include <utility>
#include <vector>

#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICSew/CUIStitchEditorDrawer.h"
#include "ui/UICSew/CUIStitchEditorTouchInput.h"
#include "ui/UIF/CUIFActionButton.h"

using namespace sew_testing;
using UICSew::CStitchPoint;
using UICSew::CUICSewStitchView;
using UICSew::CUIStitchEditor;

namespace {

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr COLORVAL kBand = PegRGB(70, 70, 70);
constexpr COLORVAL kFill = PegRGB(40, 40, 40);
// The widget: 220 x 200 pixels; the views are placed with the stitch origin at (119, 109).
const PegRect kArea(10, 10, 229, 209);

class StitchEditorDrawingTest : public SewUITest {
protected:
    void SetUp() override
    {
        SewUITest::SetUp();
        ui.run([&] {
            app = new UICSew::CUICSewApp(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->getChildren()->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            editor = new CUIStitchEditor(app);
            view = CUICSewStitchView::getOrCreate("EditorView");
            view->bandColor = UIF::CUIFColor(70, 70, 70);
            view->lineColor = UIF::CUIFColor(250, 250, 250);
            view->lineWidth = 2;
            view->marker = true;
            view->highlightMode = 1;
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            for (PegThing* widget : widgets) delete widget;
            widgets.clear();
            editor = nullptr;
            app->terminate();
        });
        for (int i = 0; i < 6; ++i) ui.flush();
        SewUITest::TearDown();
    }
    // The pattern with the current and anchor point numbers (0: none), the view at that many
    // pixels per millimetre showing the stitch position (0, centreY) at the widget's centre.
    void edit(const Points& points, int current, int anchor, std::int32_t pixelsPerMm, std::int32_t centreY,
              CUICSewStitchView* on = nullptr)
    {
        ui.run([&] {
            for (const auto& [x, y] : points) editor->appendPoint(x, y);
            editor->setValue(float(anchor != 0 ? anchor : current));
            if (anchor != 0) {
                editor->markAnchor(true);
                editor->setValue(float(current));
            }
            editor->clearRecentreRequest();
            place(on != nullptr ? on : view, pixelsPerMm, centreY);
        });
    }
    static void place(CUICSewStitchView* target, std::int32_t pixelsPerMm, std::int32_t centreY)
    {
        UICSew::CStitchMapping& mapping = target->getMapping();
        mapping.setScale(pixelsPerMm, 1000);
        mapping.setDstCenterX((kArea.wLeft + kArea.wRight) / 2);
        mapping.setDstCenterY((kArea.wTop + kArea.wBottom) / 2);
        mapping.setSrcCenterX(0);
        mapping.setSrcCenterY(centreY);
    }
    UIF::CUIFPanel* showEditor(const char* styleName = "EditorView") { return show(editor.get(), kArea, 0, kFill, styleName); }
    // The number of pixels of the colour in the widget.
    int count(COLORVAL colour)
    {
        int n = 0;
        ui.run([&] {
            for (int y = kArea.wTop; y <= kArea.wBottom; ++y) {
                for (int x = kArea.wLeft; x <= kArea.wRight; ++x) n += (screen->GetDrawingRow(y)[x] & PegRGBMask) == colour;
            }
        });
        return n;
    }
    std::pair<std::int32_t, std::int32_t> pixelOf(std::int32_t x, std::int32_t y)
    {
        ui.run([&] { view->getMapping().toScreen(x, y); });
        return {x, y};
    }

    UICSew::CUICSewApp* app = nullptr;
    MMU::CRcPtr<CUIStitchEditor> editor;
    CUICSewStitchView* view = nullptr;
};

// Down 6 mm through a triple stitch, the range from point 2 to point 4 selected.
const Points kZigzag{{0, 0}, {2000, 1000}, {-2000, 3000}, {0, 5000}, {1000, 6000}};

TEST_F(StitchEditorDrawingTest, ADenseViewShowsTheBandTheMillimetreGridTheRangeAndTheMarks)
{
    edit(kZigzag, 4, 2, 20, 3000);
    ui.run([&] {
        editor->getWidthLock()->setValue(6);
        editor->pointNumber(3)->setFlag(CStitchPoint::kTriple, true);
    });
    showEditor();
    redraw();
    EXPECT_TRUE(matchesGolden("editor-dense-grid", kArea));
    // The band reaches 3 mm to each side; the grid lines lie on it every millimetre.
    EXPECT_EQ(pixel(pixelOf(-3000, 0).first + 1, 200), kBand);
    EXPECT_EQ(pixel(pixelOf(3000, 0).first + 2, 200), kFill);
}

TEST_F(StitchEditorDrawingTest, WithTheGridOnDotsMarkTheGridPositions)
{
    edit(kZigzag, 5, 0, 20, 3000);
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_GRID); });
    ui.run([&] { editor->clearRecentreRequest(); });
    showEditor();
    redraw();
    EXPECT_TRUE(matchesGolden("editor-grid-dots", kArea));
    const auto [x, y] = pixelOf(-4000, 8000);
    EXPECT_EQ(pixel(x, y), kBand) << "a dot on the grid position";
    EXPECT_EQ(pixel(x + 3, y), kFill) << "nothing between the dots";
}

TEST_F(StitchEditorDrawingTest, ASparseViewDrawsTheStitchesWithoutGridOrPenetrationDots)
{
    edit(kZigzag, 4, 2, 10, 3000);
    showEditor();
    redraw();
    EXPECT_TRUE(matchesGolden("editor-sparse", kArea));
    EXPECT_EQ(count(kBand), 0);
    EXPECT_GT(count(PegRGB(250, 250, 250)), 0);
}

TEST_F(StitchEditorDrawingTest, FarFromTheOriginTheGridStillShowsAndThePatternStaysOff)
{
    // 50 m to the right and down: the grid's lines are found from the widget, not from x 0.
    edit(kZigzag, 4, 2, 20, 0);
    ui.run([&] {
        view->getMapping().setSrcCenterX(50000000);
        view->getMapping().setSrcCenterY(50000000);
    });
    showEditor();
    redraw();
    EXPECT_GT(count(kBand), 2000);
    EXPECT_EQ(count(PegRGB(250, 250, 250)), 0);
    EXPECT_EQ(count(PegRGB(0, 0, 255)), 0);
}

TEST_F(StitchEditorDrawingTest, APreviewRepeatsThePatternFromItsTopWithTheReturnLine)
{
    CUICSewStitchView* preview = nullptr;
    ui.run([&] {
        preview = CUICSewStitchView::getOrCreate("EditorPreview");
        preview->lineColor = UIF::CUIFColor(250, 250, 250);
        preview->repetitions = 3;
    });
    edit({{0, 2000}, {1000, 3000}, {2000, 4000}}, 3, 0, 10, 0, preview);
    const UIF::CUIFPanel* panel = showEditor("EditorPreview");
    redraw();
    EXPECT_TRUE(matchesGolden("editor-preview-repeats", kArea));
    std::int32_t top = 0, originY = 0;
    ui.run([&] {
        top = preview->getMapping().getDstCenterY();
        originY = preview->getMapping().getSrcCenterY();
    });
    EXPECT_EQ(top, panel->mClient.wTop);
    EXPECT_EQ(originY, 2000);
}

TEST_F(StitchEditorDrawingTest, WhilePlayingTheStitchesEndAtThePlayPointWhichTheMarkerShows)
{
    // Straight down 2 mm a step; the marker (7 x 7 magenta) on the point reached.
    edit({{0, 0}, {0, 2000}, {0, 4000}, {0, 6000}}, 4, 0, 20, 3000);
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_PLAY); });
    for (int i = 0; i < 25; ++i) {
        step();
        ui.flush();
    }
    std::int32_t reachedNumber = 0;
    ui.run([&] { reachedNumber = editor->numberOf(editor->getPlayPoint()); });
    ASSERT_EQ(reachedNumber, 2);
    ui.run([&] { editor->clearRecentreRequest(); });
    showEditor();
    redraw();
    const COLORVAL marker = PegRGB(255, 0, 255), stitch = PegRGB(250, 250, 250);
    const auto [x, reached] = pixelOf(0, 2000);
    EXPECT_EQ(pixel(x, reached), marker);
    EXPECT_EQ(pixel(x, pixelOf(0, 1000).second), stitch);
    EXPECT_NE(pixel(x, pixelOf(0, 5500).second), stitch) << "nothing after the play point";
    EXPECT_NE(pixel(x, pixelOf(0, 6000).second), marker) << "no marker on the current point while playing";
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_PLAY); });
}

TEST_F(StitchEditorDrawingTest, RecentringBringsTheCurrentPointIntoTheInnerArea)
{
    // 20 mm below the centre: 400 pixels below, so the view scrolls up.
    edit({{0, 0}, {0, 23000}}, 2, 0, 20, 3000);
    ui.run([&] { editor->requestRecentre(); });
    const PegRect client = showEditor()->mClient;
    redraw();
    EXPECT_EQ(pixelOf(0, 23000).second, client.wBottom - 30);
    EXPECT_FALSE(editor->isRecentreRequested());
    // Without points the origin goes to the top of the middle.
    ui.run([&] {
        editor->clear();
        editor->requestRecentre();
    });
    redraw();
    EXPECT_EQ(pixelOf(0, 0), std::make_pair(std::int32_t((client.wLeft + client.wRight) / 2), std::int32_t(client.wTop)));
}

TEST_F(StitchEditorDrawingTest, TouchesReachTheEditorThroughTheWidgetsPointerCallbacks)
{
    UIF::CUIFActionButton* button = nullptr;
    ui.run([&] {
        button = new UIF::CUIFActionButton(kArea.wLeft, kArea.wTop, kArea.Width(), kArea.Height(), editor.get(), 0, 0);
        button->setAspect(new UIF::CUIFVisualAspect(0));
        button->setStyleName("EditorView");
        button->addPosAction(editor->getTouchInput());
        button->addPointerMoveAction(editor->getTouchInput());
        button->addPointerUpAction(editor->getTouchInput());
        presentation->Add(button, false);
        widgets.push_back(button);
        place(view, 20, 0);
    });
    const auto post = [&](std::uint16_t type, int x, int y, int dx, int dy, int data) {
        ui.run([&] {
            PegMessage message(type);
            message.Point = PegPoint{std::int16_t(x), std::int16_t(y)};
            message.lData = data;
            message.SetMovement(dx, dy);
            queue->Push(message);
            presentation->Execute();
        });
    };
    // A tap 2 mm right of the origin and 1 mm down.
    post(PM_LBUTTONDOWN, 159, 129, 0, 0, 1);
    post(PM_LBUTTONUP, 159, 129, 0, 0, 0);
    ASSERT_EQ(editor->countPoints(), 1);
    EXPECT_EQ(std::make_pair(editor->getHead()->x, editor->getHead()->y), std::make_pair(2000, 1000));
    // A freehand stroke 3 mm down.
    editor->getTouchInput()->getTouchMode()->setValue(CUIStitchEditor::CTouchInput::MODE_FREEHAND);
    post(PM_LBUTTONDOWN, 159, 149, 0, 0, 1);
    for (int y = 159; y <= 209; y += 10) post(PM_POINTER_MOVE, 159, y, 0, 10, 1);
    post(PM_LBUTTONUP, 159, 209, 0, 0, 0);
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    for (const CStitchPoint* p = editor->getHead(); p != nullptr; p = p->next) points.emplace_back(p->x, p->y);
    EXPECT_EQ(points, (Points{{2000, 1000}, {2000, 2000}, {2000, 5000}}));
    // Without a view of the widget's style nothing happens.
    ui.run([&] { button->setStyleName("Elsewhere"); });
    post(PM_LBUTTONDOWN, 100, 100, 0, 0, 1);
    post(PM_LBUTTONUP, 100, 100, 0, 0, 0);
    EXPECT_EQ(editor->countPoints(), 3);
}

}  // namespace
