// The view mapping between model units and pixels (plain, rotated and perspective fits, the
// round trip), the off-screen bitmap cache, and the extent type's names for the y edges.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegThing.h"
#include "ui/UICEby/CUICEbyBitmapCache.h"
#include "ui/UICEby/CUICEbyExtent.h"
#include "ui/UICEby/CUICEbyViewMapping.h"

using UICEby::CUICEbyBitmapCache;
using UICEby::CUICEbyExtent;
using UICEby::CUICEbyViewMapping;

namespace {

// Both coordinates are taken by value because toScreen overwrites its arguments: the copies become
// the pixel position, and the caller can reuse the same model point for another mapping.
std::pair<std::int32_t, std::int32_t> screenOf(const CUICEbyViewMapping& mapping, std::int32_t x, std::int32_t y)
{
    mapping.toScreen(x, y);
    return {x, y};
}

// The cache is one instance shared by the whole test program, so it is cleared before and after
// each test. Without that, a bitmap kept by one test would change the reuse and byte counts that
// the next one sees.
class BitmapCacheTest : public testing::Test {
protected:
    void SetUp() override { cache.clear(); }
    void TearDown() override { cache.clear(); }
    CUICEbyBitmapCache& cache = CUICEbyBitmapCache::getInstance();
};

}  // namespace

TEST(CUICEbyViewMappingTest, FitKeepingTheAspectTakesTheSmallerRatioAndCentresBoth)
{
    CUICEbyViewMapping mapping;
    // The arguments are the model's left, top, right and bottom, then the screen's, with both
    // edges included: 1001 x 1301 units go onto 480 x 272 pixels. The ratios are 480/1001 = 0.48
    // and 272/1301 = 0.21, so the height decides and both axes carry the pair 272 and 1301.
    mapping.fit(0, 1300, 1000, 0, 0, 0, 479, 271, true);
    EXPECT_EQ(mapping.getScreenSpanX(), 272);
    EXPECT_EQ(mapping.getScreenSpanY(), 272);
    EXPECT_EQ(mapping.getModelSpanX(), 1301);
    EXPECT_EQ(mapping.getModelSpanY(), 1301);
    EXPECT_EQ(mapping.getScreenCenterX(), 239);
    EXPECT_EQ(mapping.getScreenCenterY(), 135);
    EXPECT_EQ(mapping.getModelCenterX(), 500);
    EXPECT_EQ(mapping.getModelCenterY(), 650);
    // The model's top (largest y) is the screen's top row.
    EXPECT_EQ(screenOf(mapping, 500, 1300), std::make_pair(239, 135 - 650 * 272 / 1301));
    // The offset is cut to a whole number: 650 * 272 / 1301 = 135. The model's top therefore lands
    // on row 135 - 135 = 0 and its bottom on row 270, one short of the last row.
    EXPECT_EQ(screenOf(mapping, 500, 0), std::make_pair(239, 135 + 650 * 272 / 1301));
}

TEST(CUICEbyViewMappingTest, EqualRatiosTakeTheHeightAndWithoutTheAspectEachAxisKeepsItsOwn)
{
    CUICEbyViewMapping mapping;
    // 200 x 100 onto 400 x 200: both ratios 0.5.
    mapping.fit(0, 99, 199, 0, 0, 0, 399, 199, true);
    // A tie must still give one definite pair. The height's 200 over 100 is stored for x too, not
    // the width's 400 over 200, which would scale the same.
    EXPECT_EQ(mapping.getScreenSpanX(), 200);
    EXPECT_EQ(mapping.getModelSpanX(), 100);
    // Without the aspect, x shrinks to 100/200 while y grows to 200/100, so the picture is
    // distorted to fill the screen rectangle.
    mapping.fit(0, 99, 199, 0, 0, 0, 99, 199, false);
    EXPECT_EQ(mapping.getScreenSpanX(), 100);
    EXPECT_EQ(mapping.getModelSpanX(), 200);
    EXPECT_EQ(mapping.getScreenSpanY(), 200);
    EXPECT_EQ(mapping.getModelSpanY(), 100);
    // Reversed edges count as 1.
    mapping.fit(10, 0, 0, 10, 0, 0, 9, 9, false);
    // Left 10 and right 0 would give a span of 0 - 10 + 1 = -9. The span is used as a divisor, so
    // it has to stay positive.
    EXPECT_EQ(mapping.getModelSpanX(), 1);
    EXPECT_EQ(mapping.getModelSpanY(), 1);
}

TEST(CUICEbyViewMappingTest, AfterResetYIsOnlyTurnedAndCopiesCompareEqual)
{
    CUICEbyViewMapping mapping;
    mapping.fitRotated(0, 1300, 1000, 0, 0, 0, 479, 271, true);
    // The copy is taken before the reset, so the two comparisons show both that a copy equals its
    // source and that it keeps its own values when the source changes.
    CUICEbyViewMapping copy(mapping);
    EXPECT_TRUE(copy == mapping);
    mapping.reset();
    EXPECT_FALSE(copy == mapping);
    EXPECT_EQ(screenOf(mapping, 10, 20), std::make_pair(10, -20));
}

TEST(CUICEbyViewMappingTest, TheRotatedFitSendsTheTopEdgeLeftAndTheLeftEdgeDown)
{
    CUICEbyViewMapping mapping;
    // Turned, the model's 1301 units of height run along the 480 columns and its 1001 units of
    // width along the 272 rows. The ratios are 480/1301 = 0.37 and 272/1001 = 0.27, so the model's
    // width decides and fills the screen from bottom to top.
    mapping.fitRotated(0, 1300, 1000, 0, 0, 0, 479, 271, true);
    const auto top = screenOf(mapping, 500, 1300);
    const auto bottom = screenOf(mapping, 500, 0);
    const auto left = screenOf(mapping, 0, 650);
    const auto right = screenOf(mapping, 1000, 650);
    // Model up is screen left; model right is screen up; the picture stays in the screen.
    EXPECT_LT(top.first, bottom.first);
    EXPECT_EQ(top.second, bottom.second);
    EXPECT_GT(left.second, right.second);
    EXPECT_EQ(left.first, right.first);
    EXPECT_GE(top.first, 0);
    EXPECT_LE(bottom.first, 479);
    // The deciding axis should reach both screen edges; the six rows of slack at each end leave
    // room for rounding without accepting a picture that is clearly too small.
    EXPECT_GE(left.second, 265);
    EXPECT_LE(left.second, 271);
    EXPECT_LE(right.second, 6);
    // And back.
    std::int32_t x = top.first, y = top.second;
    mapping.toModel(x, y);
    // One pixel covers 1001/272 = 3.7 model units here, so a point that went through whole pixels
    // can come back up to about 4 units away.
    EXPECT_NEAR(x, 500, 4);
    EXPECT_NEAR(y, 1300, 4);
}

TEST(CUICEbyViewMappingTest, ThePerspectiveBottomEdgeIsOneAndAHalfTimesTheTop)
{
    CUICEbyViewMapping mapping;
    mapping.fitPerspective(0, 1300, 1000, 0, 0, 0, 479, 271);
    const auto bottomLeft = screenOf(mapping, 0, 0);
    const auto bottomRight = screenOf(mapping, 1000, 0);
    const auto topLeft = screenOf(mapping, 0, 1300);
    const auto topRight = screenOf(mapping, 1000, 1300);
    // The widths are held as doubles because dividing whole pixel counts as integers would cut 1.5
    // down to 1. The ends are rounded to pixels, which is why the ratio is compared with a small
    // tolerance.
    const double bottom = bottomRight.first - bottomLeft.first;
    const double top = topRight.first - topLeft.first;
    EXPECT_NEAR(bottom / top, 1.5, 0.02);
    EXPECT_LT(topLeft.second, bottomLeft.second);
    // Screen to model stays linear.
    EXPECT_EQ(mapping.toModelStep, nullptr);
}

TEST(CUICEbyViewMappingTest, AScreenPointGoesToTheModelAndBackWithinOnePixel)
{
    for (bool rotated : {false, true}) {
        CUICEbyViewMapping mapping;
        if (rotated) {
            mapping.fitRotated(0, 1300, 1000, 0, 0, 0, 479, 271, true);
        } else {
            // This fit has negative model coordinates and a screen rectangle that does not start
            // at 0, so a forgotten offset on either side shows up. One pixel is about 4001/254 =
            // 16 model units.
            mapping.fit(-200, 4000, 2400, 0, 3, 7, 470, 260, true);
        }
        int worst = 0;
        for (std::int32_t sx = 0; sx < 480; sx += 7) {
            for (std::int32_t sy = 0; sy < 272; sy += 5) {
                // The trip starts from a pixel because the model grid is finer, so only rounding
                // is lost. Some of the sampled points lie outside the fitted rectangle 3..470 by
                // 7..260, so the mapping must work there as well.
                std::int32_t x = sx, y = sy;
                mapping.toModel(x, y);
                mapping.toScreen(x, y);
                worst = std::max({worst, std::abs(x - sx), std::abs(y - sy)});
            }
        }
        // The largest error of all the points is checked once for each mapping, and the streamed
        // flag tells which of the two failed.
        EXPECT_LE(worst, 1) << rotated;
    }
}

TEST(CUICEbyExtentTest, TheYEdgesAreNamedByValueWhateverTheRectangleCallsThem)
{
    // The rectangle's setter takes the largest y second; its "top" is the smallest y.
    HGD::CRect rect;
    rect.set(10, 300, 110, 200);
    const CUICEbyExtent extent = CUICEbyExtent::of(rect);
    EXPECT_EQ(extent.minY, 200);
    EXPECT_EQ(extent.maxY, 300);
    EXPECT_EQ(extent.minY, rect.getLowY());
    // Both edges belong to the extent: 110 - 10 + 1 = 101.
    EXPECT_EQ(extent.width(), 101);
    EXPECT_EQ(extent.height(), 101);
    EXPECT_EQ(extent.centreY(), 250);
    EXPECT_EQ(extent.toRect().getHighY(), 300);
    // A view's top is the largest y: fitted by the extent, maxY is the upper screen row.
    CUICEbyViewMapping mapping;
    mapping.fit(extent, 0, 0, 99, 99, true);
    EXPECT_LT(screenOf(mapping, 10, extent.maxY).second, screenOf(mapping, 10, extent.minY).second);
    // The extent is 101 units high on 100 rows. maxY lies 50 above the centre, 50 * 100 / 101 =
    // 49, and the screen centre is row 49, so it lands on row 0.
    EXPECT_EQ(screenOf(mapping, 10, extent.maxY).second, 0);
    // An empty extent takes the other whole in a union.
    CUICEbyExtent all;
    all.unite({-5, 5, 1, 2});
    // Uniting with an empty extent must change nothing; counting its default fields as a point
    // would stretch the result.
    all.unite({});
    EXPECT_EQ(all, (CUICEbyExtent{-5, 5, 1, 2}));
}

// Damaged design data can give an extent at the ends of the long range: its sizes and moves wrap
// in 32 bits as the machine's arithmetic does.
TEST(CUICEbyExtentTest, SizesAndMovesAtTheEndsOfTheLongRangeWrap)
{
    // The fields are left, right, minY and maxY. The width is 2^32 and wraps to 0; the height is
    // 2^31 + 1 and wraps to INT32_MIN + 1.
    CUICEbyExtent whole{INT32_MIN, INT32_MAX, INT32_MIN, 0};
    EXPECT_EQ(whole.width(), 0);
    EXPECT_EQ(whole.height(), INT32_MIN + 1);
    // Right moves one past the largest value and becomes INT32_MIN, while minY moves one below the
    // smallest and becomes INT32_MAX.
    whole.offset(1, -1);
    EXPECT_EQ(whole, (CUICEbyExtent{INT32_MIN + 1, INT32_MIN, INT32_MAX, -1}));
}

TEST_F(BitmapCacheTest, ASecondAcquireGetsAFreshBitmapThatReleaseDeletes)
{
    const std::size_t before = PegBitmapPool::Instance().BytesInUse();
    PegBitmap* first = cache.acquire(40, 30);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.getCached(), first);
    EXPECT_FALSE(cache.isFree());
    EXPECT_TRUE(first->HasTrans());
    EXPECT_EQ(first->dTransColor, CUICEbyBitmapCache::kTransparent);
    // The last pixel of the 1200 is read to show that the fill covers the whole bitmap and not
    // just its start.
    EXPECT_EQ(first->Pixels32()[40 * 30 - 1], CUICEbyBitmapCache::kTransparent);
    const std::size_t oneBitmap = PegBitmapPool::Instance().BytesInUse();
    // The cached bitmap is still in use, so a second request, even of the same size, must not
    // share it. The extra bitmap never enters the cache, and its release gives its bytes back to
    // the pool.
    PegBitmap* second = cache.acquire(40, 30);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.getCached(), first);
    cache.release(second);
    EXPECT_EQ(PegBitmapPool::Instance().BytesInUse(), oneBitmap);
    EXPECT_FALSE(cache.isFree());
    cache.release(first);
    EXPECT_TRUE(cache.isFree());
    // Releasing the cached bitmap only marks it free. Its memory stays in use for the next
    // request, so the pool holds more than at the start.
    EXPECT_GT(PegBitmapPool::Instance().BytesInUse(), before);
}

TEST_F(BitmapCacheTest, TheSameSizeReusesTheCachedBitmapClearedAndAnotherSizeReplacesIt)
{
    PegBitmap* first = cache.acquire(16, 8);
    // A stray pixel stands for old drawing; the next acquire has to wipe it, or it would show
    // through in the new picture.
    first->Pixels32()[3] = 0x123456;
    cache.release(first);
    EXPECT_EQ(cache.acquire(16, 8), first);
    EXPECT_EQ(first->Pixels32()[3], CUICEbyBitmapCache::kTransparent);
    cache.release(first);
    // One column more is enough to miss the cache. From here on the test no longer uses the
    // pointer to the replaced bitmap.
    PegBitmap* larger = cache.acquire(17, 8);
    EXPECT_EQ(cache.getCached(), larger);
    EXPECT_EQ(larger->wWidth, 17);
    cache.release(larger);
    // An empty client rectangle gets none, and the cache stays.
    EXPECT_EQ(cache.acquire(0, 8), nullptr);
    EXPECT_EQ(cache.getCached(), larger);
    EXPECT_TRUE(cache.isFree());
    // A caller that was given no bitmap may still pass its null pointer back.
    cache.release(nullptr);
    PegThing widget(PegRect(10, 10, 29, 19), 0, 0);
    PegBitmap* sized = cache.acquire(&widget);
    ASSERT_NE(sized, nullptr);
    // The size comes from the widget's client area, so the expectation reads mClient and not the
    // rectangle the widget was made with.
    EXPECT_EQ(sized->wWidth, widget.mClient.Width());
    EXPECT_EQ(sized->wHeight, widget.mClient.Height());
    cache.release(sized);
}
