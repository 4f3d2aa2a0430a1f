// The shaper: placements along open and closed outlines, rotation and mirroring, the scales,
// applying and cancelling, the low-memory stop and the preview against a golden dump.
#include "ShaperTesting.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/UICEby/CUICEbyEndlessEby.h"
#include "ui/UICEby/CUICEbyShapeList.h"
#include "ui/UICEby/CUICEbyShaper.h"
#include "ui/UICEby/CUICEbyShaperModels.h"

using namespace shaper_testing;
using UICEby::CUICEbyShaper;
using Placement = CUICEbyShaper::CPlacement;

namespace {

// Builds the whole chain the shaper needs: the archive of shapes, one selected target design, the
// endless part, the control and then the shaper. Tests start shaping with start() and read results
// back through helpers that copy them out of on().
class ShaperTest : public ShapesArchiveTest {
protected:
    void SetUp() override
    {
        ShapesArchiveTest::SetUp();
        // A flat line 1020 wide, half of 80 % of the hoop's 2550.
        Points flat;
        // Points 0 to 1019, so fitting the width to 2040 needs a factor of 2.
        for (int x = 0; x < 1020; ++x) flat.emplace_back(static_cast<float>(x), 0.0F);
        // The archive has to exist before the shaper is constructed, because the shape list is
        // read at that point.
        zip({{"line.exp", shapeFile(verticalLine())},
             {"square.exp", shapeFile(square())},
             {"circle.exp", shapeFile(circle())},
             {"flat.exp", shapeFile(flat)}});
        exm = new LowMemoryExm;
        s_exm = exm;
        // The lambda captures nothing, so it can reach the manager only through the static s_exm
        // and not through the member exm.
        CUICEbyShaper::setExceptionManagerSource([]() -> EXMI::IExmMGR* { return s_exm; });
        addDesign(100, 100, 160, 140);
        on([&] {
            // The design added above becomes the target that the copies are made from.
            combined->selectDesign(0);
            // Started, so that its chart ends and lets it go at the end.
            endless = new UICEby::CUICEbyEndlessEby(combined, hoop);
            control = new UICEby::CUICEbyControl(combined, hoop, endless, ui.thread);
            control->create();
            EXPECT_TRUE(control->startOnThread(nullptr));
            shaper = new CUICEbyShaper(combined, control);
        });
    }
    void TearDown() override
    {
        // Taken down in reverse: shaping is discarded and the shaper released while its control is
        // still there, then the control is ended, and endless, which the control was given, is
        // deleted only after the flushes. A test may have left the shaper null, hence the check.
        on([&] {
            if (!shaper.isNull()) shaper->doAction(CUICEbyShaper::kDiscard);
            shaper = nullptr;
            control->terminateThing();
        });
        for (int i = 0; i < 3; ++i) ui.flush();
        on([&] { delete endless; });
        // The source is taken away before the manager is deleted, or it would hand out a dangling
        // pointer.
        CUICEbyShaper::setExceptionManagerSource(nullptr);
        s_exm = nullptr;
        delete exm;
        ShapesArchiveTest::TearDown();
    }
    // Starts shaping along the shape of that index (line 0, square 1, circle 2 in the
    // archive's order) with that many copies.
    void start(const char* shape, int copies)
    {
        on([&] {
            // The entry is looked up by its name, so the order in the archive does not matter
            // here. A name that is not in the list leaves the selection as it was.
            for (std::int32_t i = 0; i < shaper->getShapesModel()->count(); ++i) {
                if (static_cast<CUICEbyShaper::CUIModelShapes::CFile*>(shaper->getShapesModel()->getItemModel(static_cast<float>(i)))->getName() == shape) {
                    shaper->getShapesModel()->setValue(static_cast<float>(i));
                }
            }
            // The shape is chosen before the start, and the number of copies is set while shaping
            // is already running, which makes the shaper lay them out again.
            shaper->doAction(CUICEbyShaper::kStart);
            shaper->getCopiesModel()->setValue(static_cast<float>(copies));
        });
    }
    // Returns a copy, so a test can keep one set of placements and compare it with the set after a
    // change.
    std::vector<Placement> placements()
    {
        std::vector<Placement> all;
        on([&] { all = shaper->getPlacements(); });
        return all;
    }
    // Cuts the outline's coordinates down to whole numbers, the form in which placements hold
    // theirs. An index past the end makes at() throw.
    std::pair<std::int32_t, std::int32_t> outlineAt(std::size_t index)
    {
        std::pair<std::int32_t, std::int32_t> at;
        on([&] {
            const auto& p = shaper->getOutline().at(index);
            at = {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
        });
        return at;
    }
    // Counts designs by name. The shaper's copies carry kShapingName while shaping runs, so this
    // tells how many exist and shows 0 once they are merged or removed.
    int count(const std::string& name)
    {
        int n = 0;
        on([&] {
            for (std::int32_t i = 0; i < combined->getDesignCount(); ++i) n += combined->getDesign(i)->getName() == name ? 1 : 0;
        });
        return n;
    }

    // Holds the same object as exm, for the source lambda in SetUp().
    static inline LowMemoryExm* s_exm = nullptr;
    LowMemoryExm* exm = nullptr;
    UICEby::CUICEbyControl* control = nullptr;
    UICEby::CUICEbyEndlessEby* endless = nullptr;
    MMU::CRcPtr<CUICEbyShaper> shaper;
};

// Reduces a placement to its position, to be compared with outlineAt().
std::pair<std::int32_t, std::int32_t> at(const Placement& p) { return {p.x, p.y}; }

}  // namespace

TEST_F(ShaperTest, ThreeCopiesOnAnOpenOutlineSitAtTheStartTheMiddleAndTheEnd)
{
    start("line.exp", 3);
    on([&] {
        EXPECT_EQ(shaper->getClosedModel()->getValue(), 0.0F);
        EXPECT_FLOAT_EQ(shaper->getFitFactor(), 1.0F);
        EXPECT_FLOAT_EQ(shaper->getOutlineLength(), 1159.0F);
        // On an open outline the copies share the length in copies - 1 steps, so that the last one
        // lands on the end: 1159 / 2 = 579.5.
        EXPECT_FLOAT_EQ(shaper->getStepLength(), 1159.0F / 2);
    });
    const std::vector<Placement> all = placements();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(at(all[0]), outlineAt(0));
    // No point lies at exactly 579.5, so the next one, 580, is taken.
    EXPECT_EQ(at(all[1]), outlineAt(580));  // the first point at half the length
    EXPECT_EQ(at(all[2]), outlineAt(1159));
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 3);
}

TEST_F(ShaperTest, ThreeCopiesOnAClosedOutlineStandAThirdApart)
{
    start("square.exp", 3);
    on([&] { EXPECT_EQ(shaper->getClosedModel()->getValue(), 1.0F); });
    // A closed outline is divided by the number of copies itself, not by one less, as a copy at
    // the end would fall onto the first one.
    const std::vector<Placement> all = placements();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(at(all[0]), outlineAt(0));
    EXPECT_EQ(at(all[1]), outlineAt(1545));  // 4635 / 3
    EXPECT_EQ(at(all[2]), outlineAt(3090));
}

TEST_F(ShaperTest, OneCopySitsAtTheStartAndNoShapeGivesOnePlacementAtTheOrigin)
{
    start("circle.exp", 1);
    std::vector<Placement> all = placements();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(at(all[0]), outlineAt(0));
    // Takes the shape away while shaping is running. One placement has to remain, although there
    // is no outline to put it on.
    on([&] { shaper->getShapesModel()->setValue(-1); });
    all = placements();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(at(all[0]), std::make_pair(0, 0));
}

TEST_F(ShaperTest, ARotationStepAdds90DegreesAndMirroringTakesTheOddCopies)
{
    start("circle.exp", 5);
    // Taken before the change, as the reference for the angles and mirror flags below.
    const std::vector<Placement> plain = placements();
    on([&] {
        shaper->getRotationModel()->setValue(1);
        shaper->getMirrorModel()->setValue(1);
    });
    const std::vector<Placement> turned = placements();
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(turned.size(), 5u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        // The plain difference is compared, so an angle wrapped at a full turn would fail here
        // with -270.
        EXPECT_NEAR(turned[i].angle - plain[i].angle, 90.0, 1e-9);
        // i % 2 is 1 for the copies 1 and 3, and 0 for 0, 2 and 4.
        EXPECT_EQ(turned[i].mirrored, i % 2);
        EXPECT_EQ(plain[i].mirrored, 0);
        EXPECT_EQ(turned[i].valid, 1);
    }
}

TEST_F(ShaperTest, TheProportionalScaleChangesBothAxesAndTheScaleModelShowsPercent)
{
    start("circle.exp", 2);
    MMU::CRcPtr<CUICEbyShaper::CModelScale> x;
    on([&] {
        x = shaper->createScaleModel(0);
        EXPECT_EQ(x->getValue(), 100.0F);
        EXPECT_FALSE(x->isSelected());
        // Proportional scaling is on from the start, so setting axis 0 takes axis 1 along to 2.0.
        shaper->setScale(0, 2.0F);
        EXPECT_FLOAT_EQ(shaper->getScale(1), 2.0F);
        // With it off, axis 0 goes to 4.0 alone and axis 1 keeps its 2.0.
        shaper->getProportionalModel()->setValue(0);
        shaper->setScale(0, 4.0F);
        EXPECT_FLOAT_EQ(shaper->getScale(0), 4.0F);
        EXPECT_FLOAT_EQ(shaper->getScale(1), 2.0F);
        // The model counts in percent and the shaper in factors: 250 becomes 2.5.
        x->setValue(250);
        EXPECT_FLOAT_EQ(shaper->getScale(0), 2.5F);
        EXPECT_TRUE(x->isSelected());
        // There are only the axes 0 and 1; another index gives 0 and not an error.
        EXPECT_EQ(shaper->getScale(7), 0.0F);
        // The model was created inside on() and is released there too, not by the local pointer's
        // destructor.
        x = nullptr;
    });
}

TEST_F(ShaperTest, ApplyLeavesOneMergedDesignInPlaceOfTheTarget)
{
    addDesign(1000, 1000, 1100, 1100);  // another design, which stays
    start("circle.exp", 4);
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 4);
    on([&] { shaper->doAction(CUICEbyShaper::kApply); });
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 0);
    on([&] {
        ASSERT_EQ(combined->getDesignCount(), 2);
        // The target is gone, so the other design has moved up to index 0 and the merged one
        // follows at 1, selected. Its 16 stitches are 4 copies of the target's 4.
        EXPECT_EQ(combined->getStitchCount(combined->getDesign(1)), 4 * 4);  // the copies, joined
        EXPECT_EQ(combined->getSelectedDesignIndex(), 1);
    });
}

TEST_F(ShaperTest, CancelRemovesTheCopiesAndSelectsTheTargetAgain)
{
    start("square.exp", 3);
    // Unlike applying, this leaves no trace of the copies: the target is the only design again, at
    // index 0.
    on([&] { shaper->doAction(CUICEbyShaper::kCancel); });
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 0);
    on([&] {
        EXPECT_EQ(combined->getDesignCount(), 1);
        EXPECT_EQ(combined->getSelectedDesignIndex(), 0);
    });
}

TEST_F(ShaperTest, LowMemoryStopsTheCopyLoopAndKeepsTheCopiesMade)
{
    start("circle.exp", 5);
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 5);
    on([&] {
        // The call count goes back to 0 so that the limit counts from the rebuild below and not
        // from the five copies already made.
        exm->calls = 0;
        exm->lowFromCall = 2;
        shaper->getMirrorModel()->setValue(1);  // copies made anew
    });
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 2);
    // The placements are worked out for all the copies asked for, so they stay at 5 although only
    // 2 copies could be made.
    on([&] { EXPECT_EQ(shaper->getPlacements().size(), 5u); });
}

TEST_F(ShaperTest, TheDragOffsetSaturatesAndApplyMovesTheResultByIt)
{
    start("circle.exp", 2);
    on([&] {
        MMU::CRcPtr<UIF::IUIFActionPosCB> drag(shaper->createMoveShapeAction());
        // Two steps of 20000 add up to 40000 each way, which is past the limit, so the sum has to
        // stop there and not wrap round.
        drag->onPointer(nullptr, UIF::CUIFPointerEvent{20000, -20000, 0, 0, true});
        drag->onPointer(nullptr, UIF::CUIFPointerEvent{20000, -20000, 0, 0, true});
        // The position that comes with the pointer going up must not count as a step: added, it
        // would move y off the limit to -kMoveLimit + 5.
        drag->onPointer(nullptr, UIF::CUIFPointerEvent{5, 5, 0, 0, false});  // pointer up
        std::int32_t x = 0, y = 0;
        shaper->getMoveOffset(x, y);
        EXPECT_EQ(x, CUICEbyShaper::kMoveLimit);
        EXPECT_EQ(y, -CUICEbyShaper::kMoveLimit);
    });
}

TEST_F(ShaperTest, AShapeIsFitTo80PercentOfTheHoopAcrossOrDown)
{
    // The test hoop is 2550 x 1450: 80 % is 2040 x 1160.
    struct Case {
        const char* shape;
        float factor;
        std::int32_t width, height;
    };
    // The direction that reaches its limit first decides. The line is 1160 high, so 1160 / 1160 =
    // 1, while its width of 1 would allow far more. The flat one is 1020 wide, so 2040 / 1020 = 2.
    for (const Case& c : {Case{"line.exp", 1.0F, 1, 1160}, Case{"flat.exp", 2.0F, 2040, 1}}) {
        start(c.shape, 2);
        on([&] {
            EXPECT_FLOAT_EQ(shaper->getFitFactor(), c.factor) << c.shape;
            // Start values that the first point replaces in any case.
            std::int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
            for (const auto& p : shaper->getOutline()) {
                minX = std::min(minX, static_cast<std::int32_t>(std::lround(p.x)));
                maxX = std::max(maxX, static_cast<std::int32_t>(std::lround(p.x)));
                minY = std::min(minY, static_cast<std::int32_t>(std::lround(p.y)));
                maxY = std::max(maxY, static_cast<std::int32_t>(std::lround(p.y)));
            }
            // Both ends count, hence the + 1. The flat line's points 0 and 1019 land on 0 and
            // 2038, which makes 2039, so a tolerance of 2 is needed.
            EXPECT_NEAR(maxX - minX + 1, c.width, 2) << c.shape;
            EXPECT_NEAR(maxY - minY + 1, c.height, 2) << c.shape;
            // Ends this round, so that the next shape starts from a state without copies.
            shaper->doAction(CUICEbyShaper::kDiscard);
        });
    }
}

TEST_F(ShaperTest, WithoutAHoopTheFitIsSkipped)
{
    on([&] { hoop->selectHoop(9, true); });  // no such hoop: no size
    start("line.exp", 2);
    on([&] { EXPECT_FLOAT_EQ(shaper->getFitFactor(), 1.0F); });
    EXPECT_EQ(placements().size(), 2u);
}

TEST_F(ShaperTest, ThePreviewShowsTheCopiesOnACircle)
{
    start("circle.exp", 6);
    UIF::CUIFPanel* preview = nullptr;
    on([&] { preview = new UIF::CUIFPanel(0, 0, 240, 136, shaper.get(), 0, 0); });
    panels.push_back(preview);
    on([&] {
        screen.BeginDraw(preview);
        // Fills the panel first, so that the pixels the preview leaves alone have a known colour
        // in the dump.
        preview->Rectangle(preview->mReal, PegColor(drawer_testing::kGrey, drawer_testing::kGrey, CF_FILL), 1);
        shaper->getBitmapProvider()->drawEmpty(preview);
        screen.EndDraw();
    });
    EXPECT_TRUE(matches(preview, "shaper-circle-copies"));
}

// Ends or starts shaping from inside a hoop notification, as the controller does on a state
// change.
struct ShapingSwitch : UICEby::IUIEbyHoopCB {
    void hoopDataChanged() override
    {
        // Without a shaper the call is only counted.
        if (shaper != nullptr) shaper->doAction(action);
        ++calls;
    }
    CUICEbyShaper* shaper = nullptr;
    std::int32_t action = CUICEbyShaper::kDiscard;
    int calls = 0;
};

TEST_F(ShaperTest, ShapingMayEndOrStartInsideAHoopNotification)
{
    ShapingSwitch ender;
    on([&] {
        ender.shaper = shaper.get();
        // Added before start(), so it stands ahead of the shaper among the hoop's callbacks and
        // can end shaping before the shaper's turn comes.
        hoop->addHoopCB(&ender);  // told before the shaper
    });
    start("circle.exp", 3);
    on([&] {
        shaper->moveBy(10, 10);
        hoop->selectHoop(0, true);  // the shaper leaves during the call: it is not told any more
        std::int32_t x = 0, y = 0;
        shaper->getMoveOffset(x, y);
        // The offset set by moveBy() is still there, which shows that the hoop change did not
        // reach the shaper after it had left.
        EXPECT_EQ(x, 10);
        EXPECT_EQ(ender.calls, 1);
        ender.action = CUICEbyShaper::kStart;  // comes in during the call: told from the next one on
        hoop->selectHoop(0, true);
        // The hoop must let go of this stack object before the test ends.
        hoop->removeHoopCB(&ender);
    });
    // The restart from inside the notification begins with a single copy, not with the three from
    // before.
    EXPECT_EQ(count(CUICEbyShaper::kShapingName), 1);
}

TEST_F(ShaperTest, OutlineIndexesWrapOnceWhenClosedAndStopAtTheEndsWhenOpen)
{
    // Four points, so the valid outline indexes are 0 to 3.
    zip({{"small.exp", shapeFile({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}});
    on([&] {
        shaper = nullptr;
        shaper = new CUICEbyShaper(combined, control);  // the list is read at construction
    });
    start("small.exp", 2);
    // Widens the 16-bit pair to int, so that it can be compared with outlineAt().
    const auto point = [&](std::int32_t index, bool closed) {
        std::pair<std::int16_t, std::int16_t> p;
        on([&] { p = shaper->outlinePointAt(index, closed); });
        return std::make_pair<int, int>(p.first, p.second);
    };
    const auto first = outlineAt(0), second = outlineAt(1), last = outlineAt(3);
    // One wrap adds or takes off the 4 points once: 5 - 4 = 1 and -1 + 4 = 3. But -50 + 4 = -46
    // and 60 - 4 = 56 are still out of range and give (0, 0).
    EXPECT_EQ(point(5, true), second);
    EXPECT_EQ(point(-1, true), last);
    EXPECT_EQ(point(-50, true), std::make_pair(0, 0));  // still outside after one wrap
    EXPECT_EQ(point(60, true), std::make_pair(0, 0));
    // An open outline does not wrap: an index past either end gives the point at that end.
    EXPECT_EQ(point(9, false), last);
    EXPECT_EQ(point(-9, false), first);
}
