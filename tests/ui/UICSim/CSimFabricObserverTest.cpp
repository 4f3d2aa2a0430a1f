// The fabric view's observer: stitches recorded as the needle goes into the fabric, with the
// feed dog's travel while it is up, at most 800 kept; fabric moves added to the newest stitch
// once the view exists; the drag with the needle up asks for the fabric's target position
// (which adds up every step, answered or not); measuring points; and the painting at the
// simulator window's scale of 4 (golden picture and pixels).
#include "ui/UICSim/UICSimTesting.h"

#include <cmath>

#include "ui/UICSim/CSimFabricObserver.h"
#include "ui/UIF/CUIFActionButton.h"

using namespace uicsim_testing;
using UICSim::CSimFabricObserver;

namespace {

constexpr std::int32_t kFeedX = 0, kFeedZ = 2, kNeedleBar = 3, kNeedlePosition = 4, kFabricX = 5;

class CSimFabricObserverTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        observer = onWindow<CSimFabricObserver>();
    }
    // One stitch as the emulated machine sews it: the feed dog up and forward by the
    // distance, the needle down and up again.
    void sew(double forward)
    {
        onWindowThread([&] {
            observer->onItemValue(kFeedZ, 0.0);
            observer->onItemValue(kFeedX, feedX += forward);
            observer->onItemValue(kNeedleBar, 1.0);
            observer->onItemValue(kNeedleBar, 0.3);
            observer->onItemValue(kNeedleBar, 1.0);
        });
    }
    std::size_t stitches()
    {
        std::size_t n = 0;
        onWindowThread([&] { n = observer->getStitches().size(); });
        return n;
    }

    CSimFabricObserver* observer = nullptr;
    double feedX = 0.0;
};

TEST_F(CSimFabricObserverTest, TheNeedleGoingDownRecordsTheTravelOfTheFeedDogWhileItWasUp)
{
    sew(1.0);
    onWindowThread([&] {
        // Lowered feed dog: it goes back without moving the fabric.
        observer->onItemValue(kFeedZ, -0.2);
        observer->onItemValue(kFeedX, 0.0);
        observer->onItemValue(kFeedZ, 0.0);
        observer->onItemValue(kFeedX, 0.5);
        observer->onItemValue(kNeedlePosition, 0.25);
        // Two reports of the needle down are one stitch.
        observer->onItemValue(kNeedleBar, 0.3);
        observer->onItemValue(kNeedleBar, 0.3);
        ASSERT_EQ(observer->getStitches().size(), 2u);
        EXPECT_FLOAT_EQ(observer->getStitches()[0].dx, 0.5f);
        EXPECT_FLOAT_EQ(observer->getStitches()[0].needle, 0.25f);
        EXPECT_FLOAT_EQ(observer->getStitches()[1].dx, 1.0f);
        EXPECT_FALSE(observer->isNeedleUp());
    });
}

TEST_F(CSimFabricObserverTest, TheHistoryKeepsTheNewest800Stitches)
{
    for (int i = 1; i <= 801; ++i) sew(i == 1 ? 7.0 : 1.0);
    onWindowThread([&] {
        ASSERT_EQ(observer->getStitches().size(), 800u);
        EXPECT_FLOAT_EQ(observer->getStitches().back().dx, 1.0f) << "the first stitch (7) is gone";
    });
}

TEST_F(CSimFabricObserverTest, FabricMovesCountOnlyOnceTheViewHasItsModel)
{
    onWindowThread([&] { observer->onItemValue(kFabricX, 0.002); });
    EXPECT_EQ(stitches(), 0u) << "without the model nothing happens";
    onWindowThread([&] {
        observer->getModelFabric();
        observer->onItemValue(kFabricX, 0.003);
        ASSERT_EQ(observer->getStitches().size(), 1u) << "a record of its own without stitches";
        EXPECT_NEAR(observer->getStitches()[0].dx, 3.0f, 1e-4) << "from the position before the model: 0";
    });
    sew(1.0);
    onWindowThread([&] {
        observer->onItemValue(kFabricX, 0.004);
        EXPECT_NEAR(observer->getStitches()[0].dx, 2.0f, 1e-4) << "1 of travel and 1 of fabric";
        observer->getModelFabric()->setValue(1.0f);
        EXPECT_TRUE(observer->getStitches().empty()) << "a value set on the model clears the fabric";
    });
}

TEST_F(CSimFabricObserverTest, ADragWithTheNeedleUpAsksForTheTargetOfAllItsSteps)
{
    emulator->describe("FabricPositionX", 0.5);
    emulator->describe("FabricPositionY", 0.0);
    emulator->setEcho(false);
    settle();
    onWindowThread([&] {
        observer->getModelFabric();
        observer->onItemInitialized(kFabricX, 0.5);
        observer->onItemInitialized(kNeedleBar, 1.0);
        observer->onPointerDown(100, 50);
        observer->onPointerMove(160, 50);
        // The second step before the emulator has answered the first.
        observer->onPointerMove(220, 50);
        observer->onPointerUp();
    });
    settle();
    const std::vector<double> xs = emulator->valuesOf("FabricPositionX");
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 0.51, 1e-12);
    EXPECT_NEAR(xs[1], 0.52, 1e-12) << "nothing of the fast drag is lost";
    EXPECT_EQ(emulator->valuesOf("FabricPositionY"), (std::vector<double>{0.0, 0.0}));

    emulator->clear();
    onWindowThread([&] {
        observer->onItemValue(kNeedleBar, 0.3);
        observer->onPointerDown(100, 50);
        observer->onPointerMove(160, 50);
        observer->onPointerUp();
    });
    settle();
    EXPECT_TRUE(emulator->requests().empty()) << "the needle down holds the fabric";
}

TEST_F(CSimFabricObserverTest, TwoClicksMeasureAndTheThirdClearsAndNoPointAtTheOrigin)
{
    onWindowThread([&] {
        observer->getModelFabric();
        std::int32_t x1, y1, x2, y2;
        observer->onPointerDown(0, 0);
        observer->onPointerUp();
        observer->onPointerMove(10, 10);
        EXPECT_FALSE(observer->getMeasure(x1, y1, x2, y2));
        EXPECT_EQ(x1, 0) << "(0, 0) sets no point";
        observer->onPointerDown(10, 10);
        observer->onPointerUp();
        observer->onPointerMove(30, 10);
        EXPECT_TRUE(observer->getMeasure(x1, y1, x2, y2)) << "the second point follows the pointer";
        EXPECT_EQ(x2, 30);
        observer->onPointerDown(50, 10);
        observer->onPointerUp();
        observer->onPointerMove(70, 10);
        EXPECT_TRUE(observer->getMeasure(x1, y1, x2, y2));
        EXPECT_EQ(x2, 50) << "fixed";
        observer->onPointerDown(70, 10);
        EXPECT_FALSE(observer->getMeasure(x1, y1, x2, y2)) << "the third click clears";
    });
}

TEST_F(CSimFabricObserverTest, ItemReportsReachTheObserverThroughItsItemObservers)
{
    emulator->describe("NeedleBar", 1.0);
    emulator->describe("FeedDogZPosition", 0.0);
    emulator->describe("FeedDogXPosition", 0.0);
    settle();
    emulator->report("FeedDogXPosition", 2.0);
    emulator->report("NeedleBar", 0.2);
    settle();
    onWindowThread([&] {
        ASSERT_EQ(observer->getStitches().size(), 1u);
        EXPECT_FLOAT_EQ(observer->getStitches()[0].dx, 2.0f);
    });
}

// Five stitches 1 apart on the simulator's fabric view: (370, 802) 219 x 97 at scale 4.
TEST_F(CSimFabricObserverTest, FiveStitchesShowAsPointsOnTheBaseLineWithTheThreadAndTheNeedle)
{
    startScreen(978, 900);
    UIF::CUIFActionButton* view = nullptr;
    onWindowThread([&] {
        CSimFabricObserver::CFabric::CDrawer::setDarkStitches(false);
        CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(false);
        view = new UIF::CUIFActionButton(370, 802, 219, 97, observer->getModelFabric(), 0, 0);
        view->setStep(4.0f);
        view->getAspect(0)->frameStyle() = 1;
        // On the fabric's blue of the machine picture, where the white lines show.
        view->getAspect(0)->fillColor() = UIF::CUIFColor(70, 96, 150);
        show(view);
    });
    for (int i = 0; i < 5; ++i) sew(1.0);
    redraw();
    // Newest at the needle's line x 479 (under the needle's mark), older ones 4 px further
    // right each, on y 866; the oldest is the end of the last line.
    for (int x : {487, 491}) EXPECT_EQ(pixel(x, 866), 0x000000u) << x;
    for (int x : {489, 493, 495}) EXPECT_EQ(pixel(x, 866), 0xFFFFFFu) << "white lines: " << x;
    EXPECT_EQ(pixel(479, 866), 0x00FF00u) << "the needle's mark, green while the needle is up";
    EXPECT_EQ(pixel(483, 866), 0x0000BFu) << "its blue frame, 9 x 9";
    EXPECT_TRUE(matchesGolden("fabric-five-stitches", PegRect(370, 802, 588, 898)));
    onWindowThread([&] { observer->onItemValue(kNeedleBar, 0.3); });
    redraw();
    EXPECT_EQ(pixel(479, 866), 0xFFFFFFu) << "white with the needle down";
    EXPECT_EQ(pixel(482, 866), 0x000000u) << "its black frame, 7 x 7";
    onWindowThread([&] {
        CSimFabricObserver::CFabric::CDrawer::setDarkStitches(true);
        CSimFabricObserver::CFabric::CDrawer::setMeasuringOverlay(true);
    });
}

}  // namespace
