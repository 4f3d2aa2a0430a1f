// The hoop drawn through a view (outline modes, grid colours, cross-hair, position marks)
// against golden dumps and pixels, and the stitch path along the inside of the outline.
#include "HoopTesting.h"

#include <cmath>
#include <memory>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegThing.h"
#include "support/GoldenImage.h"
#include "support/ShippedHoopData.h"
#include "ui/UICEby/CUICEbyViewTransform.h"

using namespace hoop_testing;
using UICEby::CUICEbyModelHoop;
using UICEby::CUICEbyViewTransform;

namespace {

constexpr COLORVAL kBackground = PegRGB(230, 230, 230);

// A screen of its own with one thing over all of it, light grey before each drawing.
class Canvas {
public:
    // The rectangles include their last pixel, hence the width and height less one.
    Canvas(int width, int height) : m_screen(PegRect(0, 0, width - 1, height - 1)), m_thing(PegRect(0, 0, width - 1, height - 1))
    {
        // The screen pointer is shared by all things, so only one canvas may be alive at a time.
        // The destructor clears the pointer before the screen it refers to goes away.
        PegThing::SetScreenPtr(&m_screen);
    }
    ~Canvas() { PegThing::SetScreenPtr(nullptr); }
    // Drawing is bracketed by BeginDraw and EndDraw on the thing. With clear set to false the
    // earlier picture stays, so several calls can build up one image.
    template <class Draw>
    void draw(Draw draw, bool clear = true)
    {
        m_screen.BeginDraw(&m_thing);
        if (clear) m_thing.Rectangle(m_thing.mReal, PegColor(kBackground, kBackground, CF_FILL), 1);
        draw(&m_thing);
        m_screen.EndDraw();
    }
    // The mask drops the bits outside the colour, so the result can be compared with PegRGB
    // values. The position is not checked and must lie on the canvas.
    COLORVAL pixel(int x, int y) const { return m_screen.GetDrawingRow(y)[x] & PegRGBMask; }
    ::testing::AssertionResult matches(const std::string& name) const
    {
        // The picture is handed over as one block starting at row 0, so the rows have to follow
        // one another without a gap.
        return testing_support::matchesGolden(m_screen.GetDrawingRow(0), m_thing.mReal.Width(), m_thing.mReal.Height(),
                                              m_thing.mReal.Width(), testing_support::goldenFile("ui/UICEby", name));
    }
    // Compares with the grey fill, so the answer means something only after a draw() that cleared
    // the canvas first.
    bool untouched() const
    {
        for (int y = 0; y < m_thing.mReal.Height(); ++y) {
            for (int x = 0; x < m_thing.mReal.Width(); ++x) {
                if (pixel(x, y) != kBackground) return false;
            }
        }
        return true;
    }

private:
    L32Screen m_screen;
    PegThing m_thing;
};

// The view of a hoop of that size in the square panel at (left, 0).
CUICEbyViewTransform viewOf(std::int32_t width, std::int32_t height, int left, int side)
{
    CUICEbyViewTransform view;
    // Leaves 4 pixels free on every side: for left 90 and side 90 the panel covers 90 to 179 and
    // the hoop is fitted into 94 to 175.
    view.fit(0, 0, width, height, left + 4, 4, left + side - 5, side - 5, true);
    return view;
}

MMU::CRcPtr<HGD::CHoop> s_madeHoop;
// The loader is a plain function and cannot capture anything, so the hoop reaches it through the
// static pointer. The number asked for is ignored: every hoop is the made one.
MMU::CRcPtr<HGD::CHoop> madeHoop(std::uint16_t) { return s_madeHoop; }

class HoopDrawingTest : public HoopModelTest {
protected:
    void TearDown() override
    {
        // The loader is taken out before the static reference is dropped, so it cannot be called
        // in between and hand out an empty pointer.
        HoopModelTest::TearDown();
        CUICEbyModelHoop::setHoopLoader(nullptr);
        s_madeHoop = nullptr;
    }
    // The model with a hand-made hoop 0 of 1000 x 1000 whose outline starts at the points given.
    CUICEbyModelHoop& withMadeHoop(const std::vector<std::pair<int, int>>& starts)
    {
        s_madeHoop = new HGD::CHoop(13);
        s_madeHoop->getSize().setX(1000);
        s_madeHoop->getSize().setY(1000);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Wraps round to the first point, so the last line closes the outline. Each point
            // given is the start of exactly one line.
            const auto& next = starts[(i + 1) % starts.size()];
            addLine(s_madeHoop->getOutline(), starts[i].first, starts[i].second, next.first, next.second);
        }
        // The loader has to be in place before the hoop is selected, since the selection is what
        // brings the made hoop into the model.
        CUICEbyModelHoop::setHoopLoader(&madeHoop);
        CUICEbyModelHoop& model = makeHoop();
        on([&] { model.selectHoop(0, false); });
        return model;
    }
    // Starts with a reset, so an iterator that has already been moved is still read from its first
    // stitch. Positions are cut to whole numbers: 172.5 is listed as 172.
    static std::vector<std::pair<int, int>> stitchesOf(UEPI::IStitchIterator* iterator)
    {
        std::vector<std::pair<int, int>> points;
        iterator->reset();
        for (const UEPI::IStitchCoord* c = iterator->next(); c != nullptr; c = iterator->next()) {
            float x = 0;
            float y = 0;
            c->getPosition(x, y);
            EXPECT_EQ(c->getType(), 0);
            points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
        return points;
    }
};

}  // namespace

TEST_F(HoopDrawingTest, TheOutlineModesOfAShippedHoop)
{
    testing_support::ShippedHoopData shipped(true);
    CUICEbyModelHoop& model = makeHoop();
    on([&] { model.selectHoop(1, false); });
    ASSERT_FALSE(model.getHoopData().isNull());
    std::int32_t w = 0;
    std::int32_t h = 0;
    model.getSelectedHoopSize(w, h);
    // One panel of 90 pixels for each of the modes 0 to 4, side by side, so a single golden
    // picture covers them all.
    Canvas canvas(5 * 90, 90);
    on([&] {
        canvas.draw([&](PegThing* thing) {
            for (int mode = 0; mode <= 4; ++mode) model.drawOutline(thing, viewOf(w, h, mode * 90, 90), mode);
        });
    });
    EXPECT_TRUE(canvas.matches("hoop-outline-modes"));
    // The shipped data's sizes hold over the defaults; a point beyond 16 bits does not wrap
    // into the hoop.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(std::int32_t{model.getHoopData()->getSize().getX()}, std::int32_t{model.getHoopData()->getSize().getY()}));
    std::int32_t infoW = 0;
    std::int32_t infoH = 0;
    model.getHoopInfo(1, infoW, infoH);
    EXPECT_EQ(std::make_pair(infoW, infoH), std::make_pair(w, h));
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    model.getHoopCentre(cx, cy);
    EXPECT_TRUE(model.isInsideHoop(cx, cy));
    // 65536 is a whole turn of 16 bits: cut to that width, the point would be the centre again and
    // count as inside. The second check does the same downwards in y.
    EXPECT_FALSE(model.isInsideHoop(cx + 65536, cy));
    EXPECT_FALSE(model.isInsideHoop(cx, cy - 65536));
    // Mode 5 draws nothing with hoop data.
    on([&] { canvas.draw([&](PegThing* thing) { model.drawOutline(thing, viewOf(w, h, 0, 90), 5); }); });
    EXPECT_TRUE(canvas.untouched());
}

TEST_F(HoopDrawingTest, WithoutHoopDataEveryModeDrawsTheHoopRectangle)
{
    testing_support::ShippedHoopData none(false);
    CUICEbyModelHoop& model = makeHoop();
    Canvas canvas(90, 90);
    on([&] { canvas.draw([&](PegThing* thing) { model.drawOutline(thing, viewOf(720, 500, 0, 90), 0); }); });
    // Without a selected hoop nothing is drawn, not even the rectangle. The selection in the next
    // step is what makes it appear.
    EXPECT_TRUE(canvas.untouched());
    on([&] { model.selectHoop(0, false); });
    // All three modes are compared with the same golden picture, so the mode must make no
    // difference here. That includes 5, which draws nothing when there is hoop data.
    for (int mode : {0, 3, 5}) {
        on([&] {
            canvas.draw([&](PegThing* thing) {
                model.drawOutline(thing, viewOf(720, 500, 0, 90), mode);
                model.drawGrid(thing, viewOf(720, 500, 0, 90));
                model.drawCrossHair(thing, viewOf(720, 500, 0, 90));
            });
        });
        EXPECT_TRUE(canvas.matches("hoop-without-data")) << mode;
    }
}

TEST_F(HoopDrawingTest, GridAndCrossHairOfAShippedHoop)
{
    testing_support::ShippedHoopData shipped(true);
    CUICEbyModelHoop& model = makeHoop();
    on([&] { model.selectHoop(2, false); });
    // Stops the test if the hoop data did not load, as the model would then fall back to the plain
    // rectangle.
    ASSERT_FALSE(model.getHoopData().isNull());
    std::int32_t w = 0;
    std::int32_t h = 0;
    model.getSelectedHoopSize(w, h);
    Canvas canvas(120, 120);
    on([&] {
        canvas.draw([&](PegThing* thing) {
            model.drawOutline(thing, viewOf(w, h, 0, 120), 3);
            model.drawGrid(thing, viewOf(w, h, 0, 120));
            model.drawCrossHair(thing, viewOf(w, h, 0, 120));
        });
    });
    EXPECT_TRUE(canvas.matches("hoop-grid-and-cross-hair"));
}

TEST_F(HoopDrawingTest, ALightGridColourIsDrawnLightGreyAndADarkerOneKeepsItsOwn)
{
    // The colours and lines are added after the hoop was selected and still show in the drawing,
    // because the model and the static pointer share one hoop object.
    CUICEbyModelHoop& model = withMadeHoop({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    // Red in bits 16 to 23, blue in 0 to 7.
    s_madeHoop->getGridVertical().setColor(0xC8C8C8);   // (200, 200, 200)
    // One component of 191 is enough to keep the colour as it is, though the other two are 192.
    // The 200 of the vertical lines is drawn as 192.
    s_madeHoop->getGridHorizontal().setColor(0xBFC0C0); // (191, 192, 192)
    s_madeHoop->getCrossHair().setColor(0x102030);
    addLine(s_madeHoop->getGridVertical(), 500, 100, 500, 900);
    addLine(s_madeHoop->getGridHorizontal(), 100, 250, 900, 250);
    addLine(s_madeHoop->getCrossHair(), 100, 750, 900, 750);
    CUICEbyViewTransform view;
    // Fits 1000 units into 100 pixels, so ten units make one pixel and the pixels read below
    // follow directly from the line coordinates.
    view.fit(0, 0, 1000, 1000, 0, 0, 100, 100, true);
    Canvas canvas(101, 101);
    on([&] {
        canvas.draw([&](PegThing* thing) {
            model.drawGrid(thing, view);
            model.drawCrossHair(thing, view);
        });
    });
    EXPECT_EQ(canvas.pixel(50, 40), PegRGB(192, 192, 192));
    // Screen y runs the other way: the horizontal line at 250 lies at 100 - 25 = 75 and the
    // cross-hair at 750 lies at 25. Column 30 keeps clear of the vertical line in column 50.
    EXPECT_EQ(canvas.pixel(30, 75), PegRGB(191, 192, 192));
    EXPECT_EQ(canvas.pixel(30, 25), PegRGB(0x10, 0x20, 0x30));
}

TEST_F(HoopDrawingTest, ThePositionMarkIsSixteenPixelsForHoopThreeAndTwentyOtherwise)
{
    testing_support::ShippedHoopData shipped(true);
    CUICEbyModelHoop& model = makeHoop();
    Canvas canvas(80, 40);
    CUICEbyViewTransform left;
    // Only the screen centre is set in these views, as the mark has a fixed size in pixels and is
    // drawn around that point.
    left.setScreenCentre(20, 20);
    CUICEbyViewTransform right;
    right.setScreenCentre(60, 20);
    on([&] { canvas.draw([&](PegThing* thing) { model.drawPositionMark(thing, left); }); });
    EXPECT_TRUE(canvas.untouched());
    on([&] {
        model.selectHoop(3, false);
        canvas.draw([&](PegThing* thing) { model.drawPositionMark(thing, left); });
        model.selectHoop(1, false);
        // Not cleared, so that the mark of hoop 3 stays on the left and both marks are in one
        // picture.
        canvas.draw([&](PegThing* thing) { model.drawPositionMark(thing, right); }, false);
    });
    EXPECT_TRUE(canvas.matches("hoop-position-marks"));
    // The black bar through the centre row, of each mark.
    auto extent = [&](int from, int to) {
        int first = -1;
        int last = -1;
        for (int x = from; x < to; ++x) {
            if (canvas.pixel(x, 20) != PegRGB(0, 0, 0)) continue;
            if (first < 0) first = x;
            last = x;
        }
        // The distance between the outermost black pixels, not their number: a bar from 12 to 28
        // has 17 pixels and gives 16. Without a black pixel both ends are -1 and the result is 0.
        return last - first;
    };
    EXPECT_EQ(extent(0, 40), 16);
    EXPECT_EQ(extent(40, 80), 20);
}

TEST_F(HoopDrawingTest, TheOutlinePathIsInsetDensifiedThinnedAndClosed)
{
    // Inset by 20 towards the centre (500, 500): (120, 120), (150, 120), (160, 120), (185, 120),
    // (185, 420); gaps of 30, 10 and 25 along x, then 300 down.
    CUICEbyModelHoop& model = withMadeHoop({{100, 100}, {130, 100}, {140, 100}, {165, 100}, {165, 400}});
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> every;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> far;
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> again;
    on([&] {
        every = model.createOutlineIterator(0);
        // The argument is the minimum distance between later points. At 0 all of them are kept, at
        // 100000 none is far enough away.
        far = model.createOutlineIterator(100000);
        again = model.createOutlineIterator(100000);
    });
    const auto points = stitchesOf(every.get());
    // The first four points, the third again, then (the fifth point being the start of the
    // walk) every later point at a minimum distance of 0.
    ASSERT_GE(points.size(), 10U);
    // Gaps are filled in steps of about 10: the 30 units from 120 give 130, 140 and 150. The 25
    // from 160 to 185 make two steps of 12.5, so 172.5 is cut to 172, and the long side goes on
    // from 120 to 130 and 140.
    const std::vector<std::pair<int, int>> head = {{120, 120}, {130, 120}, {140, 120}, {150, 120}, {140, 120}, {172, 120}, {185, 120},
                                                   {185, 130}, {185, 140}};
    const std::vector<std::pair<int, int>> first(points.begin(), points.begin() + 9);
    EXPECT_EQ(first, head);
    EXPECT_EQ(points.back(), points.front());
    // Closed from (185, 420) back to (120, 120) in 30 steps of (-2.1666667, -10), each offset
    // truncated.
    EXPECT_EQ(points[points.size() - 2], std::make_pair(120, 120));
    // Step 29 of the closing line has an x offset of -62.83, cut to -62, and 185 - 62 = 123.
    // Cutting the finished sum of 122.17 would give 122 instead.
    EXPECT_EQ(points[points.size() - 3], std::make_pair(123, 130));

    const auto sparse = stitchesOf(far.get());
    // Just the opening points are left, followed by the closing point that equals the first one.
    const std::vector<std::pair<int, int>> six = {{120, 120}, {130, 120}, {140, 120}, {150, 120}, {140, 120}, {120, 120}};
    EXPECT_EQ(sparse, six);
    // The second holds the same stitches and walks on its own.
    far.get()->reset();
    // Moves the first iterator two stitches on before the second is read, which shows that they do
    // not share a position.
    far.get()->next();
    far.get()->next();
    EXPECT_NE(again.get(), far.get());
    EXPECT_EQ(stitchesOf(again.get()), sparse);
    EXPECT_EQ(again.get()->getCount(), 6);
}

TEST_F(HoopDrawingTest, NoPathWithoutASelectedHoopOrWithoutHoopData)
{
    testing_support::ShippedHoopData none(false);
    CUICEbyModelHoop& model = makeHoop();
    UEPI::CIteratorAccess<UEPI::IStitchIterator*> path;
    on([&] { path = model.createOutlineIterator(30); });
    // Even without a hoop there is an iterator, only an empty one, so it can be walked without a
    // test for null.
    ASSERT_NE(path.get(), nullptr);
    EXPECT_EQ(path.get()->getCount(), 0);
    on([&] {
        // Now a hoop is selected but has no data and so no outline to follow. The path is empty
        // again, although the same state is enough for drawing the rectangle.
        model.selectHoop(0, false);
        path = model.createOutlineIterator(30);
    });
    EXPECT_EQ(path.get()->getCount(), 0);
}
