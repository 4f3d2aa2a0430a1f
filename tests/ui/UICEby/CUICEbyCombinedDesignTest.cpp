// The combined design over the in-memory design engine: connecting, tool classification of stop
// layers, permissions, selection and its modes, the stitching time, and the observers.
#include "CombinedDesignTesting.h"

#include "ui/UICEby/TraceChannel.h"

using namespace combined_testing;
using testing_support::MemoryStopLayer;
using UICEby::classifyStopLayerTool;

namespace {

class CUICEbyCombinedDesignTest : public CombinedDesignTest {};

// Two plain stitches and no cut point, so only the two texts can decide the tool kind.
MemoryStopLayer layerWith(const std::string& brand, const std::string& description)
{
    MemoryStopLayer layer;
    layer.thread.brand = brand;
    layer.thread.description = description;
    layer.add(0, 0).add(10, 10);
    return layer;
}

}  // namespace

TEST_F(CUICEbyCombinedDesignTest, ConnectTakesTheEnginesCombinationAndWithoutAnEngineSaysSo)
{
    EXPECT_TRUE(connected);
    on([&] { EXPECT_EQ(combined->getRootDesign(), &engine->designs); });
    EXPECT_EQ(CUICEbyCombinedDesign::getInstanceCount(), 1);
    // Takes the engine away while the fixture's own combined design still exists, which is why a
    // new one must be put in place before the test ends.
    UEPI::IUepMGR::deleteInstance();
    bool again = true;
    on([&] {
        // Without an engine the object must still be usable: connect fails, the counts are 0,
        // getDesign gives null and the design is empty. It is ended by terminate and not by
        // delete; the instance count of 1 further down shows that it is really gone.
        auto* alone = new CUICEbyCombinedDesign;
        alone->create();
        again = alone->connect();
        EXPECT_EQ(alone->getDesignCount(), 0);
        EXPECT_EQ(alone->getStitchCount(), 0);
        EXPECT_EQ(alone->getDesign(0), nullptr);
        EXPECT_TRUE(alone->isEmpty());
        alone->terminate();
    });
    EXPECT_FALSE(again);
    const std::vector<std::string> texts = lines.texts("UICEby");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "CUICEbyCombinedDesign: no UEPI::IUepMGR available!"), texts.end());
    EXPECT_EQ(CUICEbyCombinedDesign::getInstanceCount(), 1);
    // The fixture's pointer has to follow the new engine, since the one it held was removed above.
    engine = new testing_support::InMemoryDesignEngine;
    UEPI::IUepMGR::setInstance(engine);
}

TEST_F(CUICEbyCombinedDesignTest, EachInstanceTracesHowManyThereAre)
{
    TCSI::CTraceChannel& channel = UICEby::traceChannel();
    // The channel is shared by the whole program, so its level is put back after the one step that
    // needs Info.
    const std::int32_t level = channel.getLevel();
    channel.setLevel(TCSI::Level::Info);
    // The fixture already holds one instance, so building this one traces 2 and deleting it traces
    // 1.
    on([&] { delete new CUICEbyCombinedDesign; });
    channel.setLevel(level);
    const std::vector<std::string> texts = lines.texts("UICEby");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "CUICEbyCombinedDesign: instances 2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "CUICEbyCombinedDesign: instances 1"), texts.end());
}

TEST(StopLayerToolTest, TheThreadsTextsAndTheFirstCoordinatesGiveTheToolKind)
{
    struct Row {
        std::string brand;
        std::string description;
        std::int32_t kind;
    };
    // The rows fix the precedence. A cut number in the brand wins over the description, so "Cut-3"
    // with "<stone" is 3; with none in the brand, the description's counts, as "Cut 4" does. Dash
    // and space both separate it. The other words need the "<", anywhere in the text and in either
    // case. Stones give 7, 8 and 9 for SS10, SS12 and SS16 and 6 without a size; with both SS10
    // and SS12 the result is 7.
    const std::vector<Row> rows = {
        {"Cut-3", "<stone", 3}, {"", "<Stone SS12", 8}, {"", "<stone", 6}, {"", "<PUNCH", 21}, {"", "x <Paint", 5},
        {"", "<STONE SS16", 9}, {"", "<stone SS10 SS12", 7}, {"Cut 1", "Cut-2", 1}, {"Madeira", "Cut 4", 4}, {"", "", 0},
        {"", "stone", 0},
    };
    for (const Row& row : rows) {
        MemoryStopLayer layer = layerWith(row.brand, row.description);
        EXPECT_EQ(classifyStopLayerTool(&layer), row.kind) << row.brand << " / " << row.description;
    }
    // A cut point (coordinate kind 7) among the first ten coordinates, and only there.
    MemoryStopLayer cut;
    // Nine plain coordinates put the cut point at index 9, the tenth and last one looked at; in
    // the second layer it sits at index 10 and no longer counts.
    for (int i = 0; i < 9; ++i) cut.add(float(i), 0);
    cut.add(9, 0, 7);
    EXPECT_EQ(classifyStopLayerTool(&cut), 20);
    MemoryStopLayer late;
    for (int i = 0; i < 10; ++i) late.add(float(i), 0);
    late.add(10, 0, 7);
    EXPECT_EQ(classifyStopLayerTool(&late), 0);
    // A null layer is allowed and classed as having no tool.
    EXPECT_EQ(classifyStopLayerTool(nullptr), 0);
    // Checks both edges of the stone range: 6 to 9 belong to it, 5 and 10 do not.
    EXPECT_TRUE(UICEby::isStoneTool(6) && UICEby::isStoneTool(9) && !UICEby::isStoneTool(5) && !UICEby::isStoneTool(10));
}

TEST_F(CUICEbyCombinedDesignTest, AStoneLayerForbidsTheReshapingKindsAndResequencingNeedsTwoLayers)
{
    MemoryDesign& stone = addDesign(0, 0, 100, 100);
    stone.layers.front()->thread.description = "<stone";
    on([&] {
        for (std::int32_t kind = 0; kind <= 24; ++kind) {
            // What stays allowed with one stone layer is 0 to 4, 17 and 21 to 23. Kind 24 is
            // refused here for another reason: it needs two stop layers, as the later steps show
            // with the stone gone.
            const bool forbidden = (kind >= 5 && kind <= 16) || (kind >= 18 && kind <= 20) || kind == 24;
            EXPECT_EQ(combined->isOperationAllowed(kind), !forbidden) << kind;
        }
    });
    // A cut-point layer also forbids combining.
    stone.layers.front()->thread.description = "";
    // The fifth coordinate of the square, so it lies within the ten that are looked at and makes
    // the layer a cutting one.
    stone.layers.front()->add(50, 50, 7);
    on([&] { EXPECT_FALSE(combined->isOperationAllowed(23)); });
    // Removes the cut point again. The layer is now plain, and kind 24 stays refused because there
    // is still only one layer.
    stone.layers.front()->coords.pop_back();
    on([&] {
        EXPECT_TRUE(combined->isOperationAllowed(23));
        EXPECT_FALSE(combined->isOperationAllowed(24));
    });
    // The second design brings the second stop layer, which lifts the last restriction.
    addDesign(200, 0, 300, 100);
    on([&] {
        EXPECT_TRUE(combined->isOperationAllowed(24));
        EXPECT_TRUE(combined->canCombineDesigns());
    });
    // Enough designs and allowed tools are not all: the engine must also report that the layers go
    // together.
    engine->designs.layersAgree = false;
    on([&] { EXPECT_FALSE(combined->canCombineDesigns()); });
}

TEST_F(CUICEbyCombinedDesignTest, SelectingBringsTheIndexIntoTheDesignsAndFollowsWithTheStopLayer)
{
    attachHoop(5);
    addDesign(10, 10, 100, 100);
    on([&] {
        // With a single design the whole combination is the same as that design, so both -2 and -1
        // end at index 0. From two designs on, -1 stays -1.
        combined->selectDesign(-2);
        combined->selectDesign(-1);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 0);
    });
    addDesign(110, 10, 200, 100);
    on([&] {
        combined->selectDesign(-1);
        EXPECT_EQ(combined->getSelectedDesignIndex(), -1);
    });
    addDesign(210, 10, 300, 100);
    on([&] {
        // An index past the end is brought back to the last design, here 2. Each design has one
        // layer of four stitches, so its first stop layer is 2 and its first stitch is 8.
        combined->selectDesign(7);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 2);
        EXPECT_EQ(combined->getCurrentStopLayerIndex(), 2);
        EXPECT_EQ(combined->getCurrentStitch(), 8);
        EXPECT_TRUE(combined->canDeleteSelectedDesign());
        // The stop layer of another design takes the selection along.
        combined->setCurrentStopLayer(1);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 1);
        EXPECT_EQ(combined->getCurrentStitch(), 4);
        // Stitches 0 to 3 belong to the first design, so stitch 1 pulls both the stop layer and
        // the selection back to 0.
        combined->setCurrentStitch(1);
        EXPECT_EQ(combined->getCurrentStopLayerIndex(), 0);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 0);
    });
}

TEST_F(CUICEbyCombinedDesignTest, TheTwoModesAreNeverOnTogetherAndLeavingStopLayersSelectsTheWhole)
{
    attachHoop(5);
    addDesign(10, 10, 100, 100);
    addDesign(110, 10, 200, 100);
    on([&] {
        combined->selectDesign(1);
        combined->setStopLayerMode(true);
        // Switching one mode on switches the other off. Leaving the stop-layer mode also drops the
        // selection of design 1 for the whole combination, hence the -1 below.
        combined->setHoopPositionMode(true);
        EXPECT_TRUE(combined->isHoopPositionMode());
        EXPECT_FALSE(combined->isStopLayerMode());
        EXPECT_EQ(combined->getSelectedDesignIndex(), -1);
        combined->setStopLayerMode(true);
        EXPECT_TRUE(combined->isStopLayerMode());
        EXPECT_FALSE(combined->isHoopPositionMode());
    });
}

TEST_F(CUICEbyCombinedDesignTest, AStitchInTheSameStopLayerChangesOnlyTheIndex)
{
    attachHoop(5);
    addDesign(10, 10, 100, 100);
    addDesign(110, 10, 200, 100);
    on([&] { combined->setCurrentStitch(0); });
    // Empties the record of notifications so that the checks below see only what the stitch
    // changes cause.
    notifications();
    // Counts the refreshes an attached model receives. It lives on the test's stack and has to be
    // detached before the test ends.
    struct Counting : UIF::CUIFModelCB {
        void onModelChanged() override { ++count; }
        int count = 0;
    } model;
    on([&] {
        combined->attach(&model);
        // Stitch 3 is the last of the first layer, so only the stored index changes and neither
        // models nor observers hear of it.
        combined->setCurrentStitch(3);
        EXPECT_EQ(combined->getCurrentStitch(), 3);
        EXPECT_EQ(model.count, 0);
    });
    EXPECT_TRUE(notifications().empty());
    on([&] {
        // Stitch 5 lies in the second layer. Crossing the border refreshes the attached model once
        // and tells the observers the old and the new layer.
        combined->setCurrentStitch(5);
        EXPECT_EQ(combined->getCurrentStopLayerIndex(), 1);
        EXPECT_EQ(model.count, 1);
        combined->detach(&model);
    });
    EXPECT_EQ(notifications(), (std::vector<std::string>{"layer 0 1"}));
}

TEST_F(CUICEbyCombinedDesignTest, TheStitchingTimeFollowsTheSpeedLimit)
{
    MemoryDesign& design = addDesign(0, 0, 10, 10);
    // The square brings four stitches, so counting from 4 makes 5800 in all, ten minutes at 580 a
    // minute.
    for (int i = 4; i < 5800; ++i) design.layers.front()->add(float(i % 100), 0);
    struct Row {
        std::int32_t limit;
        std::int32_t minutes;
    };
    on([&] { EXPECT_EQ(combined->getStitchingTime(), 10); });
    // 800 gives 464 stitches a minute; 1 would give none, and the time keeps 580 a minute.
    for (const Row& row : std::vector<Row>{{800, 12}, {1, 10}, {0, 10}, {1000, 10}}) {
        // 5800 / 464 is 12.5 and the minutes are cut to 12. The limit of 1 comes right after 800
        // and must give 10, which shows that the fallback is 580 and not the speed used before.
        // Limits of 0 and 1000 leave the 580 as it is.
        announce(CUICEbyCombinedDesign::kSpeedLimitParameter, row.limit);
        on([&] { EXPECT_EQ(combined->getStitchingTime(&design), row.minutes) << row.limit; });
    }
}

TEST_F(CUICEbyCombinedDesignTest, ObserversHearEveryChangeInTheOrderTheyCameAndEachOnce)
{
    attachHoop(5);
    loadSquare(100, 100, 200, 200);
    loadSquare(300, 100, 400, 200);
    std::vector<std::string> heard;
    // Both observers write into one list, each with its prefix, so the order between them is
    // recorded as well.
    RecordingDesignCB a(&heard, "a:");
    RecordingDesignCB b(&heard, "b:");
    on([&] {
        // The fixture's observer is taken out for the length of the test and put back at the end.
        combined->removeDesignCB(&observer);
        combined->addDesignCB(&a);
        combined->addDesignCB(&b);
        // Adding an observer again must not make it hear things twice, and adding null must change
        // nothing.
        combined->addDesignCB(&a);
        combined->addDesignCB(nullptr);
        combined->selectDesign(0);
        combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 10.0F, 0.0F);
        combined->applyTransformation(CUICEbyCombinedDesign::kRotateBy, 90.0F, 0.0F);
        // From here only b is told, which is why the last move appears once in the expected list.
        combined->removeDesignCB(&a);
        combined->applyTransformation(CUICEbyCombinedDesign::kMoveY, 10.0F, 0.0F);
        // Both observers live on the test's stack and must be removed before it unwinds.
        combined->removeDesignCB(&b);
        combined->addDesignCB(&observer);
    });
    // Selecting is no change of geometry (its stop layer first, then the selection); a move
    // is reason 1, a rotation 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:changed 0 0", "b:changed 0 0", "a:layer 1 0", "b:layer 1 0", "a:changed 0 0",
                                               "b:changed 0 0", "a:changed 1 1", "b:changed 1 1", "a:changed 1 0", "b:changed 1 0",
                                               "b:changed 1 1"}));
}

TEST_F(CUICEbyCombinedDesignTest, AStopLayerTakesAnotherThreadAndTheNestedModelsRefreshInTheirOrder)
{
    attachHoop(5);
    MemoryDesign& design = loadSquare(100, 100, 200, 200);
    // Writes its number into a shared list on each refresh, which makes the order between the
    // nested models visible.
    struct Recording : CUICEbyCombinedDesign::INestedModel {
        Recording(std::vector<int>& order, int id) : m_order(order), m_id(id) {}
        void update() override { m_order.push_back(m_id); }
        std::vector<int>& m_order;
        int m_id;
    };
    std::vector<int> order;
    std::vector<std::unique_ptr<Recording>> models;
    // The description is left empty on purpose of the comparison below: the layer takes over the
    // thread's empty description along with its brand and code.
    testing_support::MemoryThread thread;
    thread.red = 200;
    thread.green = 100;
    thread.blue = 50;
    thread.brand = "Madeira";
    thread.code = "1147";
    notifications();
    on([&] {
        for (int m = 0; m < CUICEbyCombinedDesign::kNestedModelCount; ++m) {
            // Registering passes a plain pointer, so the vector keeps the models alive for as long
            // as they are set.
            models.push_back(std::make_unique<Recording>(order, m));
            combined->setNestedModel(CUICEbyCombinedDesign::ENestedModel(m), models.back().get());
        }
        combined->setStopLayerThread(combined->getStopLayer(0), &thread);
        UIF::CUIFColor colour = combined->getStopLayerColor(combined->getStopLayer(0));
        std::uint8_t r = 0, g = 0, b = 0;
        colour.getRGB(r, g, b);
        EXPECT_EQ(r, 200);
        EXPECT_EQ(g, 100);
        EXPECT_EQ(b, 50);
        // Unregisters each model before the vector destroys it; otherwise a later refresh would
        // reach a dead object.
        for (int m = 0; m < CUICEbyCombinedDesign::kNestedModelCount; ++m) combined->setNestedModel(CUICEbyCombinedDesign::ENestedModel(m), nullptr);
    });
    EXPECT_EQ(design.layers.front()->thread.brand, "Madeira");
    EXPECT_EQ(design.layers.front()->thread.code, "1147");
    EXPECT_EQ(design.layers.front()->thread.description, "");
    // Selector, colour, code and brand; then width, height, extent and stitching time.
    using E = CUICEbyCombinedDesign;
    EXPECT_EQ(order, (std::vector<int>{E::kStopLayerSelector, E::kThreadColour, E::kThreadCode, E::kThreadBrand, E::kDesignWidth,
                                       E::kDesignHeight, E::kDesignExtent, E::kStitchingTime}));
    // A new thread is no change of geometry, hence the 0; 4 is the reason given with it.
    EXPECT_EQ(notifications(), (std::vector<std::string>{"changed 0 4"}));
}

TEST_F(CUICEbyCombinedDesignTest, DesignsGoByTheirNameOrTheBrandOfTheirOnlyStopLayer)
{
    attachHoop(5);
    MemoryDesign& named = loadSquare(100, 100, 200, 200);
    // This design matches by its own name; the next one has no such name and matches through the
    // brand of its single layer.
    named.name = "$endless_marker";
    MemoryDesign& branded = loadSquare(300, 100, 400, 200);
    branded.layers.front()->thread.brand = "$endless_marker";
    MemoryDesign& twoLayers = loadSquare(500, 100, 600, 200);
    // Both layers carry the brand, yet the design must stay: the brand stands for the design only
    // when there is exactly one stop layer.
    twoLayers.addLayer(500, 100, 600, 200).thread.brand = "$endless_marker";
    twoLayers.layers.front()->thread.brand = "$endless_marker";
    on([&] {
        combined->deleteDesignsByName("$endless_marker");
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(combined->getDesign(0), &twoLayers);
        // One entry more than there are designs is expected, so the two counts must not be used
        // for each other.
        EXPECT_EQ(combined->getEntries().size(), 2u);
    });
}

TEST_F(CUICEbyCombinedDesignTest, TheStartStitchIsTheFirstOfTwoStitchesInTheHoopInARow)
{
    attachHoop(13);
    // Outside, inside, a move, inside, inside.
    MemoryDesign& design = engine->designs.add();
    // The indices matter below: 0 lies outside the hoop at x = -50, 1 is inside, 2 is a move, and
    // 3 and 4 are inside.
    design.addLayer().add(-50, 10).add(100, 100).add(110, 100, 1, false).add(120, 100).add(130, 100);
    on([&] {
        // The move at index 2 does not break the pair: stitches 1 and 3 follow each other, so the
        // search from 0 gives 1. Started on the move itself it gives 3. The last stitch, 4, is
        // accepted although none follows it, and a start past the end gives -1.
        EXPECT_EQ(combined->findStartStitch(0, true), 1);
        EXPECT_EQ(combined->findStartStitch(2, true), 3);
        EXPECT_EQ(combined->findStartStitch(4, true), 4);
        EXPECT_EQ(combined->findStartStitch(5, true), -1);
        std::int32_t x = 0, y = 0;
        combined->getStitchPosition(3, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(120, 100));
        // An index without a stitch sets the position to (0, 0) and does not keep the values of
        // the call before.
        combined->getStitchPosition(9, x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
        EXPECT_EQ(combined->countStitchesInRange(1, 3), 2);
        EXPECT_EQ(combined->getStopLayerOfStitch(4), 0);
        // One past the last stitch gives one past the last layer, so the result has to be checked
        // against the layer count before it is used as an index.
        EXPECT_EQ(combined->getStopLayerOfStitch(5), 1);
    });
}
