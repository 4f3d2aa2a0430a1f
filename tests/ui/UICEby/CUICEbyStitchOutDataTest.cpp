// The combined design's stitch-out data: stitch and layer records for the module, the start
// stitch inside the hoop and the move there, the optimiser and its snapshot, the nearest stitch
// to a touched point, and the offsets of endless embroidery. Hoop 0 without hoop data: 720 x 500.
#include "SnapshotTesting.h"

using namespace combined_testing;
using testing_support::MemoryStopLayer;

namespace {

// Gives each test a hoop and an empty module journal. Tests add designs with designOf(), send them
// and compare what the module was told.
class CUICEbyStitchOutDataTest : public CombinedDesignFilesTest {
protected:
    void SetUp() override
    {
        CombinedDesignFilesTest::SetUp();
        attachHoop(13);
        // Reading the journal also empties it, so this drops what the set-up has caused.
        moduleJournal();
    }
    // One design of the stop layers given, each a list of (x, y) stitches.
    MemoryDesign& designOf(const std::vector<std::vector<std::pair<float, float>>>& layers)
    {
        // A reference cannot be set later from inside the lambda, so a pointer carries the design
        // out. The design stays with the engine's collection.
        MemoryDesign* made = nullptr;
        on([&] {
            MemoryDesign& design = engine->designs.add();
            for (const auto& points : layers) {
                MemoryStopLayer& layer = design.addLayer();
                for (const auto& [x, y] : points) layer.add(x, y);
            }
            made = &design;
        });
        return *made;
    }
    // The result tells more than whether data went out: it is also false when the data was sent
    // but no start stitch was found inside the hoop.
    bool send(std::int32_t start)
    {
        bool sent = false;
        on([&] { sent = combined->sendStitchData(start); });
        return sent;
    }
};

}  // namespace

TEST_F(CUICEbyStitchOutDataTest, ThreeStopLayersGiveThreeLayerRecordsThatFollowOnFromEachOther)
{
    designOf({{{10, 10}, {20, 10}, {30, 10}}, {{30, 20}, {30, 30}}, {{40, 40}, {50, 40}, {60, 40}, {70, 40}}});
    EXPECT_TRUE(send(0));
    moduleJournal();
    const MMU::CRcPtr<EBYI::CEBYStitches> data = module->lastStitchData();
    ASSERT_FALSE(data.isNull());
    ASSERT_EQ(data->getStitchCount(), 9);
    ASSERT_EQ(data->getLayerCount(), 3);
    // First and last stitch of each layer, both included. The sizes 3, 2 and 4 give ranges without
    // a gap between them.
    const std::pair<std::int32_t, std::int32_t> ranges[] = {{0, 2}, {3, 4}, {5, 8}};
    for (std::int32_t l = 0; l < 3; ++l) {
        EXPECT_EQ(data->getLayer(l).getStitchIdxFirst(), ranges[l].first) << l;
        EXPECT_EQ(data->getLayer(l).getStitchIdxLast(), ranges[l].second) << l;
        EXPECT_EQ(data->getLayer(l).getMode(), 0);
    }
    // (x step, y step, kind, layer) of a few records.
    const auto record = [&](std::int32_t i) {
        const EBYI::CEBYStitches::CStitch s = *data->getStitch(i);
        // The steps are read as signed bytes, so that a step to the left or up would show as
        // negative.
        return std::vector<int>{static_cast<std::int8_t>(s.getX()), static_cast<std::int8_t>(s.getY()), s.getKind(), s.getLayer()};
    };
    // Each record holds the step from the stitch before it, and the first counts from (0, 0).
    EXPECT_EQ(record(0), (std::vector<int>{10, 10, 0, 0}));
    EXPECT_EQ(record(2), (std::vector<int>{10, 0, 2, 0}));
    // The step runs on across the layer border: from (30, 10) to (30, 20) is (0, 10). The kind is
    // 2 on the first layer's last stitch and 3 on the last stitch of all.
    EXPECT_EQ(record(3), (std::vector<int>{0, 10, 0, 1}));
    EXPECT_EQ(record(8), (std::vector<int>{10, 0, 3, 2}));
}

TEST_F(CUICEbyStitchOutDataTest, TheStartStitchIsTheFirstOfTwoInsideTheHoopAndTheHoopMovesThere)
{
    designOf({{{-100, -100}, {10, 20}, {30, 40}, {50, 60}}});
    // Stitch 0 at (-100, -100) is outside. Stitch 1 is inside and so is the one after it, which
    // makes it the start.
    on([&] { EXPECT_EQ(combined->findStartStitch(0, true), 1); });
    EXPECT_TRUE(send(0));
    // The data goes first, with all 4 stitches including the one outside, and the move to the
    // start stitch follows.
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"StitchData 4", "MoveHoopToPositionAndSetStitchIndex 10,20,1"}));
    on([&] {
        EXPECT_EQ(combined->getCurrentStitch(), 1);
        std::int32_t x = 0, y = 0;
        hoop->getPosition(x, y);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
    });
}

TEST_F(CUICEbyStitchOutDataTest, WithoutStitchesNothingIsSentAndWithoutAStartInsideTheHoopNothingMoves)
{
    EXPECT_FALSE(send(0));
    EXPECT_TRUE(moduleJournal().empty());
    // All three points miss the 720 x 500 hoop. The data is still sent, but there is no place to
    // move to, so send() returns false.
    designOf({{{-100, -100}, {-200, -200}, {800, 800}}});
    EXPECT_FALSE(send(0));
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"StitchData 3"}));
}

TEST_F(CUICEbyStitchOutDataTest, OptimisationLevelFourRewritesBothSnapshotFiles)
{
    designOf({{{10, 10}, {20, 10}}, {{30, 30}, {40, 30}}});
    // Known contents, so that a rewritten file can be told from one left alone.
    writeBytes("ebysnapshot.dat", "old");
    writeBytes("ebysnapshot.xml", "old");
    // The distance has to be announced as well, since the level counts only when both parameters
    // are known.
    announce(CUICEbyCombinedDesign::kOptimizationDistanceParameter, 3);
    announce(CUICEbyCombinedDesign::kOptimizationLevelParameter, 2);
    EXPECT_TRUE(send(0));
    // At level 2 the optimiser runs, as the levels recorded below show, but the snapshot is left
    // alone.
    EXPECT_EQ(bytesOf("ebysnapshot.xml"), "old");
    announce(CUICEbyCombinedDesign::kOptimizationLevelParameter, 4);
    EXPECT_TRUE(send(0));
    EXPECT_EQ(engine->designs.optimizerLevels, (std::vector<std::int32_t>{2, 4}));
    EXPECT_NE(bytesOf("ebysnapshot.dat"), "old");
    EXPECT_EQ(bytesOf("ebysnapshot.xml").substr(0, 8), "<root>\r\n");
    moduleJournal();
    const MMU::CRcPtr<EBYI::CEBYStitches> data = module->lastStitchData();
    ASSERT_FALSE(data.isNull());
    EXPECT_EQ(data->getStitchCount(), 4);
    EXPECT_EQ(data->getLayerCount(), 2);
}

TEST_F(CUICEbyStitchOutDataTest, TheOptimisationLevelNeedsBothParameters)
{
    // A value that no announcement gives, so the 7 at the end must come from the parameter.
    float distance = -1.0F;
    EXPECT_EQ(CUICEbyCombinedDesign::getOptimizationSettings(distance), 0);
    announce(CUICEbyCombinedDesign::kOptimizationLevelParameter, 4);
    EXPECT_EQ(CUICEbyCombinedDesign::getOptimizationSettings(distance), 0);
    announce(CUICEbyCombinedDesign::kOptimizationDistanceParameter, 7);
    EXPECT_EQ(CUICEbyCombinedDesign::getOptimizationSettings(distance), 4);
    EXPECT_EQ(distance, 7.0F);
}

// Touched at (300, 240): the current layer's stitch lies 40 away, another layer's 5.
TEST_F(CUICEbyStitchOutDataTest, TheCurrentStopLayersStitchWinsWithinTheLimit)
{
    designOf({{{0, 0}, {300, 200}}, {{303, 244}, {400, 400}}});
    on([&] {
        combined->setStopLayerMode(true);
        combined->setCurrentStopLayer(0);
        ASSERT_EQ(combined->getCurrentStitch(), 0);
    });
    // Drops what the set-up reported, so that front() below is the first message of the selection
    // itself.
    notifications();
    // Stitch 1 is 40 away and within the limit of 50, so it wins although stitch 2 in the other
    // layer is only 5 away.
    on([&] { combined->selectNearestStitch(300, 240, 50); });
    on([&] { EXPECT_EQ(combined->getCurrentStitch(), 1); });
    const std::vector<std::string> told = notifications();
    ASSERT_FALSE(told.empty());
    // The old stitch, the new one and the difference between them.
    EXPECT_EQ(told.front(), "nearest 0 1 1");
    // With a limit of 30 the current layer has nothing near enough, and the other layer's stitch 2
    // is taken.
    on([&] { combined->selectNearestStitch(300, 240, 30); });
    on([&] { EXPECT_EQ(combined->getCurrentStitch(), 2); });
}

TEST_F(CUICEbyStitchOutDataTest, MovingBackThreeStitchesReportsMinusThreeAndAPointOutsideTheHoopNothing)
{
    designOf({{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}});
    on([&] { combined->setCurrentStitch(5); });
    notifications();
    // Stitch 0 is only 10 away, well within the limit, but the touched point itself is outside the
    // hoop and is ignored.
    on([&] { combined->selectNearestStitch(-10, 0, 50); });
    EXPECT_TRUE(notifications().empty());
    on([&] { combined->selectNearestStitch(21, 1, 50); });
    const std::vector<std::string> told = notifications();
    ASSERT_FALSE(told.empty());
    // From stitch 5 to stitch 2 at (20, 0), the nearest to (21, 1): 2 - 5 = -3.
    EXPECT_EQ(told.front(), "nearest 5 2 -3");
}

TEST_F(CUICEbyStitchOutDataTest, OffsetsCountFromTheCombinedExtentAndAlignToTheTopStitch)
{
    // The stitches span x from 100 to 300 and y from 20 to 90.
    designOf({{{100, 50}, {180, 20}, {300, 90}, {140, 21}}});
    on([&] {
        // With false the numbers are the position itself. With true they count from the left and
        // lower edge of the extent: 100 + 5 = 105 and 90 - 5 = 85.
        combined->setStartOffset(110, 30, false);
        combined->setEndOffset(5, -5, true);
        std::int32_t x = 0, y = 0;
        combined->getStartPosition(x, y);
        EXPECT_EQ(x, 110);
        EXPECT_EQ(y, 30);
        combined->getEndPosition(x, y);
        EXPECT_EQ(x, 105);
        EXPECT_EQ(y, 85);
        // The top stitch is the one with the smallest y, (180, 20), just ahead of (140, 21). The
        // start moves onto it, while the end takes over only its x and keeps y at 85.
        combined->alignOffsetsToTopStitch();
        combined->getStartPosition(x, y);
        EXPECT_EQ(x, 180);
        EXPECT_EQ(y, 20);
        combined->getEndPosition(x, y);
        EXPECT_EQ(x, 180);
        EXPECT_EQ(y, 85);
    });
}
