// Endless embroidery: the repeat maximum, the arrow markers and link points, the usable area,
// filling the hoop with clones, and the preview with a golden dump.
#include "DrawerTesting.h"

#include <algorithm>

#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyEndlessEbyModels.h"

using namespace drawer_testing;
using UICEby::CUICEbyEndlessEby;
using UICEby::CUICEbyExtent;
using Point = std::pair<std::int32_t, std::int32_t>;

namespace {

constexpr COLORVAL kEndlessRed = PegRGB(255, 0, 0);
constexpr COLORVAL kEndlessMarker = PegRGB(191, 0, 0);

// Every test gets its own endless embroidery object, built on the combination and the hoop of the
// base fixture and already created, so markers 5 and 7 are on at the start unless a test changes
// them.
class EndlessEbyTest : public DrawerTest {
protected:
    void SetUp() override
    {
        DrawerTest::SetUp();
        on([&] {
            endless = new CUICEbyEndlessEby(combined, hoop);
            endless->create();
        });
    }
    void TearDown() override
    {
        // Deleted before the base fixture is taken down, because the object was constructed with
        // that fixture's combination and hoop.
        on([&] { delete endless; });
        DrawerTest::TearDown();
    }
    // Only the markers at the positions given are on.
    void markersAt(std::initializer_list<std::int32_t> positions)
    {
        on([&] {
            // All markers are switched off first, since create() leaves 5 and 7 on. An empty list
            // therefore means no marker at all.
            for (std::int32_t t = 0; t < CUICEbyEndlessEby::kPositions; ++t) endless->getMarkerModel(t)->setValue(0);
            for (std::int32_t t : positions) endless->getMarkerModel(t)->setValue(1);
        });
    }
    // Takes the getter as a member pointer, so one helper serves the repeat, spacing and fit
    // models. The marker getters need a position and go through markersAt() instead.
    void set(CUICEbyEndlessEby::CValue* (CUICEbyEndlessEby::*model)() const, float value)
    {
        on([&] { (endless->*model)()->setValue(value); });
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> all;
        on([&] {
            for (std::int32_t i = 0; i < combined->getDesignCount(); ++i) all.push_back(combined->getDesign(i)->getName());
        });
        return all;
    }
    CUICEbyExtent extentOfDesign(std::int32_t index)
    {
        CUICEbyExtent e;
        on([&] { e = combined->getDesignExtent(combined->getDesign(index)); });
        return e;
    }

    CUICEbyEndlessEby* endless = nullptr;
};

}  // namespace

TEST(EndlessEbyRepeats, TheMaximumIsTheCapacityPerDesignAndAHalfAtMost80)
{
    // Worked out: 100000 / 1000 = 100, halved to 50, and 1000000 / 1000 gives 500 after halving,
    // cut to 80. No stitches give 0 instead of a division by zero, but a negative capacity gives
    // 80 even then.
    const struct {
        std::int32_t capacity, stitches, maximum;
    } cases[] = {{100000, 1000, 50}, {1000000, 1000, 80}, {0, 1000, 0}, {999, 0, 0}, {-1, 0, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        EXPECT_EQ(CUICEbyEndlessEby::repeatMaximum(c.capacity, c.stitches), c.maximum);
    }
}

TEST(EndlessEbyUsableArea, TheFirstMarginIsATenthOfTheHoopUpTo500And250Above)
{
    const auto always = [](std::int32_t, std::int32_t) { return true; };
    EXPECT_EQ(CUICEbyEndlessEby::usableArea(700, 400, 100, always).minY, 40);
    EXPECT_EQ(CUICEbyEndlessEby::usableArea(700, 600, 100, always).minY, 250);
    // A hoop whose upper part is outside: the margin grows by 10 until the point is inside.
    const CUICEbyExtent lower = CUICEbyEndlessEby::usableArea(700, 400, 100, [](std::int32_t, std::int32_t y) { return y <= 300; });
    EXPECT_EQ(lower.minY, 100);
    EXPECT_EQ(lower.maxY, 300);
    // Nowhere inside: the first margin, and the walk to the left stops.
    const CUICEbyExtent none = CUICEbyEndlessEby::usableArea(700, 400, 100, [](std::int32_t, std::int32_t) { return false; });
    EXPECT_EQ(none.minY, 40);
    // The walk ends at the middle of the width, 700 / 2 = 350, so a shape with no inside cannot
    // keep it going.
    EXPECT_EQ(none.left, 350);
    const CUICEbyExtent wide = CUICEbyEndlessEby::usableArea(700, 400, 100, [](std::int32_t x, std::int32_t) { return x >= 100; });
    EXPECT_EQ(wide.left, 100);
    // The right edge mirrors the left one about the middle: 700 - 100 = 600.
    EXPECT_EQ(wide.right, 600);
}

TEST_F(EndlessEbyTest, CreateSetsTheDefaultsAndSwitchesMarkers5And7On)
{
    on([&] {
        struct Range {
            const char* what;
            CUICEbyEndlessEby::CValue* model;
            float value, defaultValue, min, max;
        };
        for (const Range& r : {Range{"repeats", endless->getRepeatModel(), 1, 1, 1, 80}, Range{"spacing", endless->getSpacingModel(), 0, 0, -3000, 3000},
                               Range{"fit", endless->getFitModel(), 0, 0, 0, 1}}) {
            EXPECT_EQ(r.model->getValue(), r.value) << r.what;
            EXPECT_EQ(r.model->getDefault(), r.defaultValue) << r.what;
            EXPECT_EQ(r.model->getMin(), r.min) << r.what;
            EXPECT_EQ(r.model->getMax(), r.max) << r.what;
        }
        // Markers and link points are separate sets of models over the same positions: two markers
        // start switched on, but no link point is chosen.
        for (std::int32_t t = 0; t < CUICEbyEndlessEby::kPositions; ++t) {
            EXPECT_EQ(endless->getMarkerModel(t)->value, t == 5 || t == 7 ? 1 : 0) << t;
            EXPECT_FALSE(endless->getLinkPointModel(t)->isSelected());
        }
    });
}

TEST_F(EndlessEbyTest, MarkerTipsSitOnTheOppositeSideMovedByTheSpacingHalvedWhenBothSidesHaveOne)
{
    const CUICEbyExtent r(100, 300, 100, 300);
    set(&CUICEbyEndlessEby::getSpacingModel, 100);
    const auto tip = [&](std::int32_t t) {
        // The tip is the fourth of the ten points of an arrow. With another number of points the
        // size check fails and an empty point is returned, so nothing is read beyond the end.
        std::vector<Point> points;
        on([&] { points = endless->markerPoints(t, r); });
        EXPECT_EQ(points.size(), 10u);
        return points.size() == 10 ? points[3] : Point{};
    };
    markersAt({2, 6});
    // With 2 and 6 both on, each takes half of the spacing of 100, so the tips lie 50 beyond the
    // edges at 300 and 100. With only 2 on, it takes all 100 and its tip moves to 400.
    EXPECT_EQ(tip(2), Point(200, 300 + 50));
    EXPECT_EQ(tip(6), Point(200, 100 - 50));
    markersAt({2});
    EXPECT_EQ(tip(2), Point(200, 300 + 100));
    std::vector<Point> arrow;
    on([&] { arrow = endless->markerPoints(2, r); });
    // One unbroken line draws the arrow: from the shaft's start, 30 beyond the edge, to the tip at
    // 400, out to one wing, back to the tip, out to the other wing, and back down. The wings lie
    // 50 below the tip and 50 to either side.
    const std::vector<Point> want = {{200, 330}, {200, 330}, {200, 330}, {200, 400}, {150, 350},
                                     {200, 400}, {250, 350}, {200, 400}, {200, 330}, {200, 330}};
    EXPECT_EQ(arrow, want);
    // A position whose marker is off yields no points.
    on([&] { EXPECT_TRUE(endless->markerPoints(0, r).empty()); });
}

TEST_F(EndlessEbyTest, AddMarkersMakesRedDesignsAndSelectsTheLastPosition)
{
    addDesign(100, 100, 300, 300);
    markersAt({2, 6});
    // Each marker becomes a design of its own behind the existing one, so designs 1 and 2 are the
    // markers of positions 2 and 6.
    on([&] { endless->addMarkers(); });
    EXPECT_EQ(names(), (std::vector<std::string>{"", CUICEbyEndlessEby::kMarkerName, CUICEbyEndlessEby::kMarkerName}));
    on([&] {
        // Position 6 is the later of the two markers, so it ends up as the chosen link point.
        EXPECT_EQ(endless->getLinkPointModel(6)->value, 1);
        UEPI::CIteratorAccess<UEPI::IStopLayerIterator*> layers;
        combined->getDesign(1)->getStopLayers(layers);
        UEPI::IStopLayerThread* thread = layers.get()->getFirst()->getThread();
        EXPECT_EQ(thread->getRed(), 255);
        EXPECT_EQ(thread->getBrand(), CUICEbyEndlessEby::kMarkerBrand);
        endless->initFillHoop();  // takes the markers away again
    });
    EXPECT_EQ(names(), std::vector<std::string>{""});
}

TEST_F(EndlessEbyTest, TheLinkPointModelsExcludeEachOtherAndTheEndPointFollowsANegativeSpacing)
{
    addDesign(100, 100, 300, 300);
    const struct {
        std::int32_t index;
        float spacing;
        Point end;
    } cases[] = {{2, -200, {200, 100}}, {2, 0, {200, 300}}, {8, 50, {100, 200}}, {5, 0, {250, 100}}};
    // The cases share one object, so each choice has to clear the one before it. A spacing of -200
    // pulls the end from the edge at 300 to 100, while a positive spacing of 50 leaves it on the
    // edge.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        set(&CUICEbyEndlessEby::getSpacingModel, c.spacing);
        Point end;
        // The trailing underscore keeps the list from hiding the fixture's on(), which is called
        // just below.
        std::vector<std::int32_t> on_;
        on([&] {
            endless->selectReferenceLinkPoint(c.index);
            combined->getEndPosition(end.first, end.second);
            for (std::int32_t t = 0; t < CUICEbyEndlessEby::kPositions; ++t) {
                if (endless->getLinkPointModel(t)->value == 1) on_.push_back(t);
            }
        });
        EXPECT_EQ(on_, std::vector<std::int32_t>{c.index});
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(EndlessEbyTest, FillingTheHoopWithThreeRowsClonesEveryDesignTwiceOneRowApart)
{
    addDesign(100, 100, 200, 160);
    addDesign(220, 100, 300, 140);
    // Has to come before the models are set, because initFillHoop() puts its own repeat count into
    // the repeat model and would replace the 3.
    on([&] { endless->initFillHoop(); });
    set(&CUICEbyEndlessEby::getRepeatModel, 3);
    set(&CUICEbyEndlessEby::getSpacingModel, 20);
    on([&] { endless->applyFillHoop(); });
    const std::string clone = CUICEbyEndlessEby::kClonedName;
    // Clones are added row by row: both designs of the second row, then both of the third. The
    // originals keep places 0 and 1 and form the first row.
    EXPECT_EQ(names(), (std::vector<std::string>{"", "", clone, clone, clone, clone}));
    const CUICEbyExtent first = extentOfDesign(0);
    const CUICEbyExtent second = extentOfDesign(1);
    // Extents include both ends, so 100 to 160 is 61 high, and the second design lies within that
    // height. A row is thus 81 units, and each further row goes down by that much.
    const std::int32_t row = 20 + 61;  // spacing plus the height of both designs together
    EXPECT_EQ(extentOfDesign(2), first.moved(0, -row));
    EXPECT_EQ(extentOfDesign(3), second.moved(0, -row));
    EXPECT_EQ(extentOfDesign(4), first.moved(0, -2 * row));
    EXPECT_EQ(extentOfDesign(5), second.moved(0, -2 * row));
    // The column stands centred in the 720 x 500 hoop.
    const auto [w, h] = hoopSize();
    EXPECT_EQ(first.left, (w - 201) / 2);
    // The column is 3 * 61 + 2 * 20 = 223 high and leaves 277 of the 500 units. Half of that, cut
    // to 138, stays free above, so the top edge is at 362. Sideways (720 - 201) / 2 is cut to 259.
    EXPECT_EQ(first.maxY, h - (h - 3 * 61 - 2 * 20) / 2);
}

TEST_F(EndlessEbyTest, OneRepeatWithoutFittingOnlyCentresTheDesigns)
{
    addDesign(100, 100, 200, 160);
    on([&] { endless->initFillHoop(); });
    set(&CUICEbyEndlessEby::getRepeatModel, 1);
    on([&] { endless->applyFillHoop(); });
    EXPECT_EQ(names(), std::vector<std::string>{""});
    // Only the place may change: 100 to 200 with both ends is still 101 units wide.
    EXPECT_EQ(extentOfDesign(0).width(), 101);
}

TEST_F(EndlessEbyTest, TheRepeatCountFollowsTheHoopAndNeverExceedsItsMaximum)
{
    addDesign(100, 100, 200, 160);
    engine->maxStitches = 2000;  // room for 1
    on([&] { endless->initFillHoop(); });
    on([&] {
        EXPECT_EQ(endless->getRepeatModel()->maxValue, 1);
        EXPECT_EQ(endless->getRepeatModel()->value, 1);
    });
    engine->maxStitches = 100000;
    // The capacity is looked at when the filling is set up, so it has to be initialised again
    // after the change.
    on([&] { endless->initFillHoop(); });
    std::int32_t usable = 0;
    on([&] {
        usable = endless->getUsableArea().height();
        // One row is 61 units high and only whole rows count: a usable height of 400 would give 6.
        // With the larger capacity the height is the limit, no longer the stitches.
        EXPECT_EQ(endless->getRepeatModel()->value, usable / 61);
        EXPECT_EQ(endless->getRepeatModel()->defaultValue, usable / 61);
    });
}

TEST_F(EndlessEbyTest, TooMuchSpacingClampsTheFitFactorAndThePreviewShowsItDoesNotFit)
{
    addDesign(100, 100, 200, 160);
    UIF::CUIFPanel* preview = nullptr;
    on([&] {
        endless->initFillHoop();
        preview = new UIF::CUIFPanel(0, 0, 240, 136, endless->getFillHoopModel(), 0, 0);
    });
    panels.push_back(preview);
    set(&CUICEbyEndlessEby::getRepeatModel, 6);
    set(&CUICEbyEndlessEby::getSpacingModel, 3000);
    set(&CUICEbyEndlessEby::getFitModel, 1);
    bool fits = true;
    float f = 0;
    // Six rows need 6 * 61 + 5 * 3000 = 15366 units, far more than the hoop has. The factor stops
    // at its minimum, and the flag, which starts as true, must have been set to false.
    on([&] { f = endless->getFitFactor(&fits); });
    EXPECT_FALSE(fits);
    EXPECT_FLOAT_EQ(f, CUICEbyEndlessEby::kMinFitFactor);
    on([&] {
        screen.BeginDraw(preview);
        // The panel is filled with grey first, so that red pixels counted later can only come from
        // the preview.
        preview->Rectangle(preview->mReal, PegColor(kGrey, kGrey, CF_FILL), 1);
        endless->drawPreview(preview);
        screen.EndDraw();
    });
    const std::vector<COLORVAL> pixels = pixelsOf(preview);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kEndlessRed), 0);  // the outline of a column that does not fit
}

TEST_F(EndlessEbyTest, ThePreviewShowsTheRepeatsWithTheirMarkers)
{
    zigzag(100, 100, 500, 300);
    UIF::CUIFPanel* preview = nullptr;
    on([&] {
        preview = new UIF::CUIFPanel(0, 0, 240, 136, endless->getFillHoopModel(), 0, 0);
    });
    panels.push_back(preview);
    set(&CUICEbyEndlessEby::getRepeatModel, 4);
    set(&CUICEbyEndlessEby::getSpacingModel, 30);
    markersAt({2, 6});
    on([&] {
        screen.BeginDraw(preview);
        preview->Rectangle(preview->mReal, PegColor(kGrey, kGrey, CF_FILL), 1);
        // Draws through the model's bitmap provider, which needs the panel built with that model,
        // instead of calling drawPreview() directly.
        endless->getFillHoopModel()->getBitmapProvider()->drawEmpty(preview);
        screen.EndDraw();
    });
    const std::vector<COLORVAL> pixels = pixelsOf(preview);
    // The marker red of 191 and the outline red of 255 are told apart by exact comparison, so the
    // two counts cannot mix: markers must be there and the outline must not.
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), kEndlessMarker), 0);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kEndlessRed), 0);
    EXPECT_TRUE(matches(preview, "endless-preview-markers"));
}

// The fitted column is scaled by a fraction of a unit per pixel: the rows fill the usable
// height instead of jumping by whole units.
TEST_F(EndlessEbyTest, TheFittedPreviewScalesTheRowsInFloatingPoint)
{
    zigzag(100, 100, 500, 300);
    UIF::CUIFPanel* preview = nullptr;
    on([&] { preview = new UIF::CUIFPanel(0, 0, 240, 136, endless->getFillHoopModel(), 0, 0); });
    panels.push_back(preview);
    set(&CUICEbyEndlessEby::getRepeatModel, 7);
    set(&CUICEbyEndlessEby::getSpacingModel, 20);
    set(&CUICEbyEndlessEby::getFitModel, 1);
    // Switches off the markers that create() turned on, so the golden picture holds the rows
    // alone.
    markersAt({});
    bool fits = false;
    on([&] {
        // Seven rows of about 200 units with six gaps of 20 need some 1500 units, about three
        // times the hoop's height, so the factor must be below 1. The flag starts as false and has
        // to be set to true.
        EXPECT_LT(endless->getFitFactor(&fits), 1.0F);
        screen.BeginDraw(preview);
        preview->Rectangle(preview->mReal, PegColor(kGrey, kGrey, CF_FILL), 1);
        endless->drawPreview(preview);
        screen.EndDraw();
    });
    EXPECT_TRUE(fits);
    EXPECT_TRUE(matches(preview, "endless-preview-fitted"));
}
