// The stitch view: one view per name, a widget of an unknown style name drawn fitted to
// itself, the view that follows the sewing position (a dead zone of 4.6 mm to each side, a
// change of pattern animated over 500 ms), and its zoom.
#include "ui/UICSew/SewTesting.h"

#include "ui/UICSew/CStitchMapping.h"

using namespace sew_testing;
using UICSew::CUICSewStitchView;

namespace {

// Counts the notices, so a test can tell a change that was announced from a value set again
// without one.
struct ZoomWatcher : UIF::CUIFModelCB {
    void onModelChanged() override { ++count; }
    int count = 0;
};

class StitchViewTest : public SewUITest {
protected:
    // A pattern whose third stitch lies at the given x, 2 mm down.
    MMU::CRcPtrConst<CSewPatternStitches> wide(std::uint16_t index, std::int32_t x)
    {
        // The last two numbers of a stitch are steps from the one before, not positions. They add
        // up to (0, 0), (0, 1000) and (x, 2000), which are the origins the tests expect for
        // stitches 0, 1 and 2.
        MMU::CRcPtr<CSewSegmentStitches> segment(new CSewSegmentStitches(0, 1));
        segment->addStitch(CSewStitch{0, 1, 0, 0, 0, 0});
        segment->addStitch(CSewStitch{0, 1, 0, 0, 0, 1000});
        segment->addStitch(CSewStitch{0, 1, 0, 0, x, 1000});
        return pattern(index, 1, {MMU::CRcPtrConst<CSewSegmentStitches>(segment.get())});
    }
    void pointAt(std::int32_t pattern, std::int32_t element, std::int32_t stitch)
    {
        // The sewing position travels as one parameter holding three numbers, each counted from 0:
        // stitch 2 is the third one.
        announce(575, new PARI::CVariant(std::vector<std::int32_t>{pattern, element, stitch}));
    }
    std::pair<std::int32_t, std::int32_t> origin(CUICSewStitchView* view)
    {
        std::pair<std::int32_t, std::int32_t> o;
        // The mapping is read inside ui.run and handed out as a copy, so the test compares plain
        // numbers.
        ui.run([&] { o = {view->getMapping().getSrcCenterX(), view->getMapping().getSrcCenterY()}; });
        return o;
    }
    // A following view on the snapshot, shown in a captured widget.
    CUICSewStitchView* following(CUICSewStitchSnapshotPattern* snapshot)
    {
        CUICSewStitchView* view = nullptr;
        // The view gets its mode, scale and snapshot before the widget is shown under its name.
        // Capturing needs the panel that show returns, hence the second run.
        ui.run([&] {
            view = CUICSewStitchView::getOrCreate("EditorView");
            view->mappingMode = 5;
            view->getMapping().setScale(10, 1000);
            view->setSnapshot(snapshot);
        });
        UIF::CUIFPanel* panel = show(snapshot, PegRect(10, 10, 209, 209), 0, PegRGB(40, 40, 40), "EditorView");
        ui.run([&] { view->captureFocus(panel); });
        return view;
    }
};

TEST_F(StitchViewTest, OneViewPerNameAndAnUnknownNameDrawsTheSnapshotFittedToTheWidget)
{
    ui.run([&] {
        CUICSewStitchView* view = CUICSewStitchView::getOrCreate("EditorView");
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(CUICSewStitchView::getOrCreate("EditorView"), view);
        EXPECT_EQ(CUICSewStitchView::find("EditorView"), view);
        EXPECT_EQ(CUICSewStitchView::find("SaveCombiView"), nullptr);
        EXPECT_EQ(CUICSewStitchView::getOrCreate(nullptr), nullptr);
        EXPECT_EQ(CUICSewStitchView::find(nullptr), nullptr);
        // Asking for a zoom model by name doesn't create the view: an unknown name gives null.
        EXPECT_EQ(CUICSewStitchView::getZoomModel("SaveCombiView"), nullptr);
        EXPECT_EQ(CUICSewStitchView::getZoomModel("EditorView"), view->getZoomModel());
    });
    // A widget of a style name no view has looks as one without a style name.
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    show(snapshot, PegRect(10, 10, 129, 209), 0, PegRGB(230, 230, 230), "NoSuchView");
    redraw();
    EXPECT_TRUE(matchesGolden("fitted-to-widget", PegRect(10, 10, 129, 209)));
    // Both widgets are 120 by 200 and are held against the same golden image. This one passes no
    // colour, so the default has to look the same as the explicit 230, 230, 230.
    show(snapshot, PegRect(140, 10, 259, 209), 0);
    redraw();
    EXPECT_TRUE(matchesGolden("fitted-to-widget", PegRect(140, 10, 259, 209)));
}

TEST_F(StitchViewTest, TheFollowingViewMovesSidewaysOnlyBeyondItsDeadZone)
{
    struct Case {
        std::int32_t x;
        std::int32_t originX;
    };
    // The limit itself still counts as inside: at 4600 the origin stays at 0. One step further it
    // takes the full x of the stitch, 4601 and not just the 1 beyond the limit. The vertical
    // origin has no such zone and goes to 2000 in all four cases.
    for (const Case& c : {Case{4600, 0}, Case{-4600, 0}, Case{4601, 4601}, Case{-4601, -4601}}) {
        CUICSewStitchSnapshotPattern* snapshot = load(wide(0, c.x));
        CUICSewStitchView* view = following(snapshot);
        pointAt(0, 0, 2);
        EXPECT_EQ(origin(view), std::make_pair(c.originX, 2000)) << c.x;
        // Lets go of this case's widget before the next case shows and captures its own.
        ui.run([&] { view->captureFocus(nullptr); });
    }
}

TEST_F(StitchViewTest, AChangeOfThePatternMovesTheOriginOverHalfASecond)
{
    CUICSewStitchSnapshotPattern* first = load(wide(0, 6000));
    CUICSewStitchView* view = following(first);
    pointAt(0, 0, 1);
    EXPECT_EQ(origin(view), std::make_pair(0, 1000));
    // The snapshot of the second pattern stands in for the whole combination here.
    CUICSewStitchSnapshotPattern* second = load(wide(1, 6000));
    // Setting the snapshot comes first; the position announced next names pattern 1 instead of 0,
    // and that change starts the animation.
    ui.run([&] { view->setSnapshot(second); });
    pointAt(1, 0, 2);
    std::vector<std::pair<std::int32_t, std::int32_t>> path{origin(view)};
    bool running = true;
    // The limit of 20 ticks ends the loop even if the transition never finishes; the check on
    // running then fails.
    for (int t = 0; t < 20 && running; ++t) {
        tick();
        path.push_back(origin(view));
        ui.run([&] { running = view->isTransitionRunning(); });
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(path.back(), std::make_pair(6000, 2000));
    // Ten ticks of 50 ms, through points between the two.
    EXPECT_GE(path.size(), 9u);
    // The path also holds the point before the first tick, so ten ticks give eleven entries. The
    // bounds leave a little room for a tick more or less.
    EXPECT_LE(path.size(), 12u);
    // Strict on both sides, so entries resting at the start or at the target don't count as
    // movement.
    const auto between = std::count_if(path.begin(), path.end(), [](const auto& p) { return p.first > 0 && p.first < 6000; });
    EXPECT_GE(between, 5);
    // Within the same pattern it moves at once.
    pointAt(1, 0, 1);
    EXPECT_EQ(origin(view), std::make_pair(0, 1000));
}

TEST_F(StitchViewTest, TheZoomNotifiesOnlyAChange)
{
    ui.run([&] {
        CUICSewStitchView* view = CUICSewStitchView::getOrCreate("EditorView");
        CUICSewStitchView::CModelZoom* zoom = view->getZoomModel();
        ZoomWatcher watcher;
        zoom->attach(&watcher);
        EXPECT_FLOAT_EQ(zoom->getValue(), 1.0f);
        EXPECT_FLOAT_EQ(zoom->getMin(), 0.1f);
        EXPECT_FLOAT_EQ(zoom->getMax(), 1.0f);
        // Sets the value it already has, so no notice may follow.
        zoom->setValue(1.0f);
        EXPECT_EQ(watcher.count, 0);
        zoom->setValue(0.5f);
        EXPECT_EQ(watcher.count, 1);
        EXPECT_FLOAT_EQ(view->getMapping().getZoom(), 0.5f);
        // The view and its model share one zoom: setting the same 0.5 through the view is no
        // change either.
        view->setZoom(0.5f);
        EXPECT_EQ(watcher.count, 1);
        // Nothing is clamped.
        zoom->setValue(3.0f);
        EXPECT_FLOAT_EQ(zoom->getValue(), 3.0f);
        // The watcher is a local of this block while the view lives on, so it has to be detached
        // before the block ends.
        zoom->detach(&watcher);
    });
}

TEST_F(StitchViewTest, ASnapshotThatGoesLeavesEveryView)
{
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    ui.run([&] {
        CUICSewStitchView* view = CUICSewStitchView::getOrCreate("EditorView");
        view->setSnapshot(snapshot);
        // Drops the fixture's hold on the patterns. From here on the snapshot pointer must not be
        // used; only the view is asked.
        patterns.clear();
        EXPECT_EQ(view->getSnapshot(), nullptr);
    });
}

TEST_F(StitchViewTest, TheEditorViewDrawsThePatternAroundTheSewingPosition)
{
    CUICSewStitchSnapshotPattern* snapshot = load(fixturePattern());
    ui.run([&] {
        // These settings reach the drawing because following() looks up the same name and gets
        // this very view. It changes only mode, scale and snapshot.
        CUICSewStitchView* view = CUICSewStitchView::getOrCreate("EditorView");
        view->gridColor = UIF::CUIFColor(180, 180, 180);
        view->lineColor = UIF::CUIFColor(250, 250, 250);
        view->lineWidth = 2;
        view->marker = true;
        view->yOffset = 40;
    });
    following(snapshot);
    // Points at the second stitch of the second element, so the drawing is centred away from the
    // start of the pattern.
    pointAt(0, 1, 1);
    redraw();
    EXPECT_TRUE(matchesGolden("editor-view", PegRect(10, 10, 209, 209)));
}

}  // namespace
