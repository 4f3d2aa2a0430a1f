// Editing the combination: loading (with clearing first, lettering files and their box),
// cloning with automatic placement, deleting, combining and joining, the basting frame and the
// choice of the hoop.
#include "CombinedDesignTesting.h"

#include "persistence/PCC/CCatalogNode.h"

using namespace combined_testing;
using UICEby::CUICEbyExtent;

namespace {

// Works on both sides of the combination: edits and queries go to combined inside on(), while the
// outcome is also read straight from the engine's list of designs, so entries and designs can be
// checked against each other.
class CUICEbyDesignEditingTest : public CombinedDesignTest {
protected:
    CUICEbyExtent extentOf(UEPI::IDesign* design)
    {
        CUICEbyExtent e;
        // The extent is copied out of the lambda, so tests can compare it outside on().
        on([&] { e = combined->getDesignExtent(design); });
        return e;
    }
    // A catalogue entry that names a lettering file (1: box 5, 2: box 12).
    static MMU::CRcPtr<PCC::CCatalogNode> letteringEntry(std::int32_t kind)
    {
        MMU::CRcPtr<PCC::CCatalogNode> entry(new PCC::CCatalogEntry("Font"));
        // loadDesign() recognises a lettering file by this property alone; the name "Font" plays
        // no part in the checks. A kind of 0 counts as no lettering file.
        entry->setProperty(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(CUICEbyCombinedDesign::kFontFileProperty, new PARI::CVariant(kind))));
        return entry;
    }
    // The coordinates of the basting design, in order.
    std::vector<std::pair<int, int>> bastingPoints()
    {
        std::vector<std::pair<int, int>> points;
        for (const auto& design : engine->designs.designs) {
            // Points of every design with this name are strung together, so the order is that of
            // one frame only while there is a single basting design.
            if (design->name != "$basting_stitches") continue;
            for (const testing_support::MemoryCoord* c : design->coordinates()) points.emplace_back(int(c->x), int(c->y));
        }
        return points;
    }
    int bastingDesigns()
    {
        int n = 0;
        // Adds 0 or 1 per design. A result of 2 after a second addBastingStitches() would mean
        // that the first frame had been left in place.
        for (const auto& design : engine->designs.designs) n += design->name == "$basting_stitches";
        return n;
    }
};

}  // namespace

TEST_F(CUICEbyDesignEditingTest, ALoadWithClearingFirstCentresTheNewDesignsAndSelectsTheWholeAndTheFirstStitch)
{
    attachHoop(13);
    MemoryDesign& old = loadSquare(0, 0, 50, 50);
    (void)old;
    engine->designs.prepareLoad(0, 0, 100, 100);
    // One load yields two designs, which together span 0..300 by 0..100 and must be centred as a
    // group.
    engine->designs.prepareCompanion(200, 0, 300, 100);
    UEPI::IDesign* loaded = nullptr;
    notifications();
    on([&] { loaded = combined->loadDesign(true, reader, {}, 0); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(engine->designs.clears, 1);
    ASSERT_EQ(engine->designs.designs.size(), 2u);
    on([&] {
        // Three entries for two designs: the whole combination has one of its own, the root.
        EXPECT_EQ(combined->getEntries().size(), 3u);
        const CUICEbyExtent all = combined->getCombinedExtent();
        // 360, 250 is the centre of the attached hoop; the group's own centre was 150, 50 before
        // the load moved it.
        EXPECT_EQ(all.centreX(), 360);
        EXPECT_EQ(all.centreY(), 250);
        // Index -1 stands for the whole combination, as opposed to -2, which means that nothing is
        // selected.
        EXPECT_EQ(combined->getSelectedDesignIndex(), -1);
        EXPECT_EQ(combined->getCurrentStitch(), 0);
        EXPECT_EQ(combined->getCurrentStopLayerIndex(), 0);
        EXPECT_EQ(combined->getRootEntry()->getPositionX(), 0);
    });
    std::vector<std::string> told = notifications();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "changed 1 0");
    // Without clearing, the new design is selected.
    loadSquare(0, 0, 10, 10);
    // The two loaded designs hold indexes 0 and 1, so the added one is 2.
    on([&] { EXPECT_EQ(combined->getSelectedDesignIndex(), 2); });
    // A failed load adds nothing.
    on([&] { EXPECT_EQ(combined->loadDesign(false, reader, {}, 0), nullptr); });
    EXPECT_EQ(engine->designs.designs.size(), 3u);
    EXPECT_EQ(engine->designs.clears, 1);
}

TEST_F(CUICEbyDesignEditingTest, ALetteringFileAsksForItsTextAndACancelledOrEmptyBoxLoadsAndClearsNothing)
{
    loadSquare(0, 0, 50, 50);
    ScriptedBoxes& box = boxes();
    engine->designs.prepareLoad(0, 0, 100, 100);
    // 1 cancels the box and 0 confirms it.
    box.answer = 1;
    // Starts as a pointer that is not null, so that finding null below proves the callback was
    // called, and called with null. It is never dereferenced.
    UEPI::IDesign* done = reinterpret_cast<UEPI::IDesign*>(1);
    on([&] { EXPECT_EQ(combined->loadDesign(true, reader, letteringEntry(1), 0, [&](UEPI::IDesign* d) { done = d; }), nullptr); });
    EXPECT_EQ(done, nullptr);
    box.answer = 0;
    box.text = "";
    // Confirmed but without text, which must end like a cancelled box.
    on([&] { EXPECT_EQ(combined->loadDesign(true, reader, letteringEntry(1), 0), nullptr); });
    EXPECT_EQ(box.kinds, (std::vector<std::int32_t>{5, 5}));
    // Both calls asked for clearing first. The count of 0 shows that clearing waits until the text
    // is known, so backing out costs the user nothing.
    EXPECT_EQ(engine->designs.clears, 0);
    EXPECT_EQ(engine->designs.letteringLoads, 0);
    EXPECT_EQ(engine->designs.designs.size(), 1u);
    // Typed: the lettering file loads and takes the text.
    box.text = "Anna";
    UEPI::IDesign* loaded = nullptr;
    on([&] { loaded = combined->loadDesign(false, reader, letteringEntry(2), 0); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(box.kinds.back(), 12);
    auto* lettering = static_cast<MemoryDesign*>(loaded);
    ASSERT_NE(lettering->settings, nullptr);
    EXPECT_EQ(lettering->settings->texts, (std::vector<std::string>{"Anna"}));
    // Property 46 of 0 is no lettering file.
    engine->designs.prepareLoad(0, 0, 100, 100);
    on([&] { EXPECT_NE(combined->loadDesign(false, reader, letteringEntry(0), 0), nullptr); });
    // Still the two abandoned boxes and the typed one: the last load opened none.
    EXPECT_EQ(box.kinds.size(), 3u);
}

TEST_F(CUICEbyDesignEditingTest, AStoneDesignIsPreparedForItsTool)
{
    MemoryDesign& stone = engine->designs.prepareLoad(0, 0, 100, 100);
    // Set before the load, because the description is what marks the design as a stone design
    // while it is being loaded.
    stone.layers.front()->thread.description = "<Stone SS16";
    on([&] { combined->loadDesign(false, reader, {}, 0); });
    EXPECT_EQ(stone.toolLayersPrepared, 1);
}

TEST_F(CUICEbyDesignEditingTest, ACloneGoesOneCopyHeightUpOrRepeatsTheOffsetOrToTheHoopCentre)
{
    // One case: the designs to load, the index of the one to clone and the place where the copy
    // must land. Extents are given as left, right, top, bottom.
    struct Row {
        const char* what;
        std::vector<CUICEbyExtent> designs;
        std::int32_t cloned;
        CUICEbyExtent copy;
        // Hoop 0 as the module reports it, or only chosen on the display.
        bool reported = true;
    };
    // Edges are inclusive, so 200..300 is 101 high and one height up is 99..199. In the second row
    // the step from 100 to 200 is repeated, giving 300. In the third, one height up would leave
    // the hoop, so the copy is centred on 360, 250: 10..700 becomes 15..705. The fourth is centred
    // already and would cover the original, so it goes 100 up instead.
    const std::vector<Row> rows = {
        {"one copy height up", {{300, 400, 200, 300}}, 0, {300, 400, 99, 199}},
        {"the offset from the design before", {{100, 150, 100, 150}, {200, 250, 100, 150}}, 1, {300, 350, 100, 150}},
        {"nowhere else: the hoop centre", {{10, 700, 10, 490}}, 0, {15, 705, 10, 490}},
        {"no offset: 100 up", {{10, 710, 0, 500}}, 0, {10, 710, -100, 400}},
        {"in the chosen hoop, none attached", {{300, 400, 200, 300}}, 0, {300, 400, 99, 199}, false},
    };
    for (const Row& row : rows) {
        on([&] {
            // The combination has to let go of the hoop before it is released below; each row then
            // attaches its own.
            combined->setHoop(nullptr);
            combined->clear();
        });
        if (hoop != nullptr) on([&] { hoop->release(); });
        hoop = nullptr;
        for (const CUICEbyExtent& e : row.designs) loadSquare(float(e.left), float(e.minY), float(e.right), float(e.maxY));
        attachHoop(row.reported ? 13 : 0);
        if (!row.reported) on([&] { hoop->selectHoop(0, false); });
        notifications();
        on([&] {
            combined->selectDesign(row.cloned);
            combined->cloneSelectedDesign();
            // The copy comes last and is selected, so its index equals the former number of
            // designs.
            EXPECT_EQ(combined->getSelectedDesignIndex(), std::int32_t(row.designs.size()));
            // Two more than the designs loaded: the root and the copy.
            EXPECT_EQ(combined->getEntries().size(), row.designs.size() + 2);
        });
        ASSERT_EQ(engine->designs.designs.size(), row.designs.size() + 1) << row.what;
        EXPECT_EQ(extentOf(engine->designs.designs.back().get()), row.copy) << row.what;
        EXPECT_EQ(notifications().back(), "changed 1 0") << row.what;
    }
}

TEST_F(CUICEbyDesignEditingTest, DeletingKeepsOneDesignAndAsksFirst)
{
    attachHoop(5);
    MemoryDesign& first = loadSquare(100, 100, 200, 200);
    loadSquare(300, 100, 400, 200);
    ScriptedBoxes& box = boxes();
    on([&] {
        combined->selectDesign(0);
        EXPECT_TRUE(combined->canDeleteSelectedDesign());
    });
    box.answer = 1;
    // The box is refused here, so both designs must remain.
    on([&] { combined->deleteSelectedDesign(); });
    EXPECT_EQ(box.kinds, (std::vector<std::int32_t>{7}));
    EXPECT_EQ(engine->designs.designs.size(), 2u);
    box.answer = 0;
    on([&] {
        combined->deleteSelectedDesign();
        // Index 0 now means the second design, which moved up into the place of the deleted one.
        EXPECT_EQ(combined->getSelectedDesignIndex(), 0);
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(combined->findEntry(&first), nullptr);
        EXPECT_EQ(combined->getEntries().size(), 2u);
        EXPECT_FALSE(combined->canDeleteSelectedDesign());
        // With one design left this call does nothing and does not ask either: the box count stays
        // at 2, one refusal and one consent.
        combined->deleteSelectedDesign();
    });
    EXPECT_EQ(engine->designs.removed.size(), 1u);
    EXPECT_EQ(box.kinds.size(), 2u);
    // Deleting the whole clears it.
    on([&] {
        // Unlike the deletion of a selected design, deleting the root may remove the last design
        // as well.
        combined->deleteDesign(combined->getRootDesign());
        EXPECT_EQ(combined->getSelectedDesignIndex(), -2);
        EXPECT_EQ(combined->getCurrentStitch(), -1);
        EXPECT_TRUE(combined->getEntries().empty());
        EXPECT_TRUE(combined->isEmpty());
    });
}

TEST_F(CUICEbyDesignEditingTest, CombiningAndJoiningLeaveOneEntryPerDesign)
{
    attachHoop(5);
    MemoryDesign& a = loadSquare(100, 100, 200, 200);
    MemoryDesign& b = loadSquare(300, 100, 400, 200);
    MemoryDesign& c = loadSquare(500, 100, 600, 200);
    on([&] {
        // The second design goes into the first: its entry disappears, but its layer stays, so
        // three layers are left in two designs.
        EXPECT_TRUE(combined->joinDesigns(&a, &b, 0));
        EXPECT_EQ(combined->getDesignCount(), 2);
        EXPECT_EQ(combined->findEntry(&b), nullptr);
        EXPECT_EQ(combined->getEntries().size(), 3u);
        EXPECT_EQ(combined->getStopLayerCount(), 3);
        EXPECT_FALSE(combined->joinDesigns(&a, nullptr, 0));
    });
    // Makes the engine refuse, to show that a failed combination leaves both designs as they were.
    engine->designs.joinAllSucceeds = false;
    on([&] { EXPECT_FALSE(combined->combineAllDesigns()); });
    EXPECT_EQ(engine->designs.designs.size(), 2u);
    engine->designs.joinAllSucceeds = true;
    on([&] {
        EXPECT_TRUE(combined->combineAllDesigns());
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(combined->getEntries().size(), 2u);
        EXPECT_NE(combined->findEntry(&a), nullptr);
        EXPECT_EQ(combined->getSelectedDesignIndex(), -1);
    });
    (void)c;
}

TEST_F(CUICEbyDesignEditingTest, BastingFramesTheDesignsInSixtyUnitStepsAtLeastThirtyOutside)
{
    addDesign(300, 200, 399, 299);
    attachHoop(13);
    on([&] { combined->addBastingStitches(false); });
    const std::vector<std::pair<int, int>> points = bastingPoints();
    // Also guards the first five points taken below.
    ASSERT_GE(points.size(), 9u);
    // The corner and its lock-in.
    const std::vector<std::pair<int, int>> start(points.begin(), points.begin() + 5);
    // The lock-in goes 10 and 20 units along the side and back by 10, so these steps are shorter
    // than the 60 of the frame.
    EXPECT_EQ(start, (std::vector<std::pair<int, int>>{{230, 130}, {230, 130}, {230, 140}, {230, 150}, {230, 140}}));
    for (const auto& [x, y] : points) {
        // Being clear on one side is enough. From 230 in steps of 60 the right side cannot be at
        // 410, since 429 is the least allowed; 470 is the first that will do.
        const bool outside = x <= 300 - 30 || x >= 399 + 30 || y <= 200 - 30 || y >= 299 + 30;
        EXPECT_TRUE(outside) << x << ", " << y;
    }
    // Starts after the lock-in. A step of 0 is accepted, as a point may be repeated, but slanting
    // steps are not.
    for (std::size_t i = 5; i + 1 < points.size(); ++i) {
        const int dx = std::abs(points[i + 1].first - points[i].first);
        const int dy = std::abs(points[i + 1].second - points[i].second);
        EXPECT_TRUE((dx == 60 && dy == 0) || (dx == 0 && dy == 60) || (dx == 0 && dy == 0)) << i;
    }
    // It closes on the corner, and has no entry of its own.
    EXPECT_EQ(points.back(), points.front());
    on([&] {
        EXPECT_EQ(combined->getEntries().size(), 1u);
        // The frame must not count towards the extent, or it would affect centring and the choice
        // of the hoop.
        EXPECT_EQ(combined->getCombinedExtent(), (CUICEbyExtent{300, 399, 200, 299}));
    });
    on([&] { combined->addBastingStitches(false); });
    // Adding again replaces the frame instead of laying a second one over it.
    EXPECT_EQ(bastingDesigns(), 1);
    on([&] { combined->removeBastingStitches(); });
    EXPECT_EQ(bastingDesigns(), 0);
}

TEST_F(CUICEbyDesignEditingTest, TheHoopChosenIsTheSmallestLargerThanTheCombinationUpToTheModelsLargest)
{
    struct Row {
        std::int32_t width;
        std::int32_t height;
        std::int32_t model;
        std::int32_t hoop;
    };
    // The same 3000 x 100 gives hoop 5 for model 0 but 3 for model 1, where the search ends at a
    // smaller largest hoop.
    const std::vector<Row> rows = {{100, 100, 0, 0}, {800, 600, 0, 1}, {1449, 2000, 0, 2}, {3000, 100, 0, 5}, {3000, 100, 1, 3}, {1200, 100, 1, 2}};
    attachHoop(0);
    for (const Row& row : rows) {
        // The model has to be known before the load, because loading is what chooses the hoop.
        announce(CUICEbyCombinedDesign::kModelParameter, row.model);
        on([&] { combined->clear(); });
        // Edges are inclusive, so a width of 100 is 0..99.
        engine->designs.prepareLoad(0, 0, float(row.width - 1), float(row.height - 1));
        on([&] {
            ASSERT_NE(combined->loadDesign(true, reader, {}, 0), nullptr);
            EXPECT_EQ(hoop->getSelectedHoop(), row.hoop) << row.width << " x " << row.height;
        });
    }
    // Centred in the hoop it fits; the fit is known until the next change.
    loadSquare(0, 0, 99, 99, true);
    on([&] {
        EXPECT_EQ(hoop->getSelectedHoop(), 0);
        EXPECT_TRUE(combined->isFittingInHoop());
        EXPECT_EQ(combined->getHoopFitState(), 1);
        combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 5000.0F, 0.0F);
        // -1 means not known. It is read before isFittingInHoop() is called again, as that works
        // the fit out anew.
        EXPECT_EQ(combined->getHoopFitState(), -1);
        EXPECT_FALSE(combined->isFittingInHoop());
    });
}
