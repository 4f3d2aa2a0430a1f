// The transformations of a design's entry (moves, rotation, scaling, mirroring, settings and
// stitch length), how the combination applies a kind to its selection, and the kinds it refuses.
#include "CombinedDesignTesting.h"

#include <tuple>

#include "ui/UICEby/CUICEbyAffineTransform.h"

using namespace combined_testing;

namespace {

// Shared start for the tests of a design's entry: entryAfter applies one kind to the selected
// design and hands back its entry. The entry keeps its values between calls, so a chain of calls
// adds up and a later expectation depends on the earlier steps.
class CUICEbyDesignTransformationsTest : public CombinedDesignTest {
protected:
    // The selected design's entry after the transformation.
    CUICEbyCombinedDesign::CDesignEntry* entryAfter(std::int32_t kind, float value, float second = 0.0F)
    {
        // The lambda fills this by reference, so the code relies on on() having run it by the time
        // it returns. The null start lets a caller's ASSERT_NE catch a lookup that found nothing.
        CUICEbyCombinedDesign::CDesignEntry* entry = nullptr;
        on([&] {
            // The kind goes to whatever is selected, so a test that changes the selection also
            // changes which entry comes back.
            combined->applyTransformation(kind, value, second);
            entry = combined->findEntry(combined->getSelectedDesign());
        });
        return entry;
    }
};

}  // namespace

// The rows run on one and the same entry, and many start from the value the row before left
// behind. Moving, adding or dropping a row changes what the later ones must expect.
TEST_F(CUICEbyDesignTransformationsTest, EachKindStoresItsValueInRangeAndHandsItOn)
{
    MemoryDesign& lettering = loadSquare(100, 100, 300, 200);
    // The settings object records what is handed on to the design, which the checks after the loop
    // read.
    lettering.settings = std::make_unique<testing_support::MemorySettings>();
    using E = CUICEbyCombinedDesign;
    using Entry = CUICEbyCombinedDesign::CDesignEntry;
    // The reader is a plain function pointer, which works because the lambdas below capture
    // nothing.
    struct Row {
        const char* what;
        std::int32_t kind;
        float value;
        float (*read)(const Entry&);
        float expected;
    };
    const auto settingA = [](const Entry& e) { return e.getSettingA(); };
    // The cast lets the setting share the float column of the table. The add of 7.9 starts from
    // the 0 that the row before clamped to, and 7 is stored.
    const auto settingB = [](const Entry& e) { return float(e.getSettingB()); };
    // Quarter steps go by the angle within a full turn, but the sign is kept: -30 lies at 330,
    // whose next quarter is 360, stored as 0. -100 lies at 260, whose next quarter is 270, stored
    // as -90.
    const auto rotation = [](const Entry& e) { return e.getRotation(); };
    // From 100, adding -99 would give 1, which is refused and leaves 100; adding -98 gives 2,
    // which is accepted.
    const auto scale = [](const Entry& e) { return e.getScale(); };
    // Changing one axis leaves the whole scale alone, while changing the whole scale multiplies
    // both axes: going from 100 to 50 takes X from 100 to 50.
    const auto scaleX = [](const Entry& e) { return e.getScaleX(); };
    // With Y at 150, going from whole scale 100 to 200 doubles it to 300. The whole scale jumps
    // back to 100 just when both axes are at 100 again, whichever of them gets there last.
    const auto scaleY = [](const Entry& e) { return e.getScaleY(); };
    // For setting A, 150 is cut to 100, then 100 - 250 = -150 is cut to -100. A rotation by 400
    // comes out as 400 - 360 = 40.
    const std::vector<Row> rows = {
        {"setting A is at most 100", E::kSetSettingA, 150.0F, settingA, 100.0F},
        {"setting A at least -100", E::kAddSettingA, -250.0F, settingA, -100.0F},
        {"setting B at least 0", E::kSetSettingB, -5.0F, settingB, 0.0F},
        {"setting B is truncated", E::kAddSettingB, 7.9F, settingB, 7.0F},
        {"setting B at most 500", E::kSetSettingB, 900.0F, settingB, 500.0F},
        {"a rotation keeps within a turn", E::kRotateBy, 400.0F, rotation, 40.0F},
        {"set rotation", E::kSetRotation, -30.0F, rotation, -30.0F},
        {"from -30 the next quarter is 0", E::kRotateToNextQuarter, 0.0F, rotation, 0.0F},
        {"from 0 the next quarter is 90", E::kRotateToNextQuarter, 0.0F, rotation, 90.0F},
        {"a turn past the half", E::kSetRotation, 200.0F, rotation, 200.0F},
        {"from 200 the next quarter is 270", E::kRotateToNextQuarter, 0.0F, rotation, 270.0F},
        {"from 270 the next quarter is a whole turn", E::kRotateToNextQuarter, 0.0F, rotation, 0.0F},
        {"three quarters and a bit", E::kSetRotation, 300.0F, rotation, 300.0F},
        {"from 300 the next quarter is a whole turn", E::kRotateToNextQuarter, 0.0F, rotation, 0.0F},
        {"minus 100 lies at 260", E::kSetRotation, -100.0F, rotation, -100.0F},
        {"from 260 the next quarter is 270, kept negative", E::kRotateToNextQuarter, 0.0F, rotation, -90.0F},
        {"back to 0", E::kSetRotation, 0.0F, rotation, 0.0F},
        {"scale to 1 is ignored", E::kScaleBy, -99.0F, scale, 100.0F},
        {"scale to 2", E::kScaleBy, -98.0F, scale, 2.0F},
        {"scale X follows the ratio", E::kSetScale, 100.0F, scaleX, 100.0F},
        {"scale X alone", E::kSetScaleX, 150.0F, scale, 100.0F},
        {"scale Y alone", E::kSetScaleY, 150.0F, scale, 100.0F},
        {"the whole scale takes both axes along", E::kSetScale, 200.0F, scaleY, 300.0F},
        {"scale X back alone", E::kSetScaleX, 100.0F, scale, 200.0F},
        {"both axes back at 100 bring the scale to 100", E::kSetScaleY, 100.0F, scale, 100.0F},
        {"half the whole scale", E::kSetScale, 50.0F, scaleX, 50.0F},
        {"scale Y back alone", E::kSetScaleY, 100.0F, scale, 50.0F},
        {"scale X last back at 100", E::kSetScaleX, 100.0F, scale, 100.0F},
    };
    for (const Row& row : rows) {
        Entry* entry = entryAfter(row.kind, row.value);
        // Stops the test here, as the next line reads through the pointer.
        ASSERT_NE(entry, nullptr);
        // The row's text is added because the line number is the same for the whole table.
        EXPECT_FLOAT_EQ(row.read(*entry), row.expected) << row.what;
    }
    // Setting A went on as value / 100, B as it was stored; nothing was sent twice.
    ASSERT_GE(lettering.settings->floats.size(), 2u);
    // 150 was cut to 100 before the division, so 1.0 arrives and not 1.5.
    EXPECT_EQ(lettering.settings->floats[0], std::make_pair(1, 1.0F));
    EXPECT_EQ(lettering.settings->floats[1], std::make_pair(1, -1.0F));
    // There is no 0 in the list: the row with -5 clamps to 0 and sends nothing. 7.9 arrives as 7
    // and 900 as 500.
    EXPECT_EQ(lettering.settings->integers, (std::vector<std::int32_t>{7, 500}));
}

// Checks the geometry two ways: by sending a point through the last recorded transform, and by
// reading the extent the combination reports.
TEST_F(CUICEbyDesignTransformationsTest, RotationsTurnAboutTheCentreAndScalingKeepsIt)
{
    MemoryDesign& design = loadSquare(100, 100, 300, 200);
    CUICEbyCombinedDesign::CDesignEntry* entry = entryAfter(CUICEbyCombinedDesign::kRotateBy, 90.0F);
    ASSERT_NE(entry, nullptr);
    // Positive angles turn clockwise (the engine gets -a); 200 x 100 becomes 100 x 200 about (200, 150).
    ASSERT_FALSE(design.transforms.empty());
    // The middle of the right edge, 100 units from the centre. A quarter turn clockwise puts it
    // 100 units below the centre, and as y grows upwards that is 150 - 100 = 50.
    double x = 300, y = 150;
    design.transforms.back().apply(x, y);
    EXPECT_NEAR(x, 200, 1e-6);
    EXPECT_NEAR(y, 50, 1e-6);
    on([&] {
        const UICEby::CUICEbyExtent e = combined->getDesignExtent(&design);
        // The extent lists the x range before the y range: 200 - 50 to 200 + 50, then 150 - 100 to
        // 150 + 100.
        EXPECT_EQ(e, (UICEby::CUICEbyExtent{150, 250, 50, 250}));
    });
    // Turned back first, so that the scaling below starts from the upright 200 x 100 shape.
    entryAfter(CUICEbyCombinedDesign::kSetRotation, 0.0F);
    // Half the size, the centre where it was: the ratio 0.02 of scale 2 shrinks it 50 times.
    entryAfter(CUICEbyCombinedDesign::kSetScale, 50.0F);
    on([&] {
        const UICEby::CUICEbyExtent e = combined->getDesignExtent(&design);
        EXPECT_EQ(e.centreX(), 200);
        EXPECT_EQ(e.centreY(), 150);
        // Half of the 200 units plus one, hence 101 and not 100.
        EXPECT_EQ(e.width(), 101);
    });
    entryAfter(CUICEbyCombinedDesign::kScaleBy, -48.0F);
    // The scale, then the translation that keeps the centre.
    ASSERT_GE(design.transforms.size(), 2u);
    // 50 - 48 leaves scale 2, and the design receives the ratio to its scale just before: 2 / 50 =
    // 0.04.
    EXPECT_NEAR(design.transforms[design.transforms.size() - 2].m11, 0.04, 1e-6);
    // Mirroring about the centre.
    entryAfter(CUICEbyCombinedDesign::kSetMirrorX, 1.0F);
    // 10 units right of the centre at x 200, so the mirror image lies 10 units left of it, at 190,
    // with y unchanged. This also shows that the scalings above did not shift the centre.
    x = 210;
    y = 150;
    design.transforms.back().apply(x, y);
    EXPECT_NEAR(x, 190, 1e-6);
    EXPECT_NEAR(y, 150, 1e-6);
}

// The record holds length, switch and factor in that order. Changing one of them sends all three,
// so four calls leave four records.
TEST_F(CUICEbyDesignTransformationsTest, TheStitchLengthRecordGoesWholeWithItsFactor)
{
    MemoryDesign& design = loadSquare(100, 100, 300, 200);
    entryAfter(CUICEbyCombinedDesign::kSetStitchLength, 3.5F);
    entryAfter(CUICEbyCombinedDesign::kSetStitchLengthEnabled, 1.0F);
    // This pointer is read again after the next call and after the reset, so the test relies on
    // the entry staying the same object throughout.
    CUICEbyCombinedDesign::CDesignEntry* entry = entryAfter(CUICEbyCombinedDesign::kSetStitchFactor, 2.0F);
    entryAfter(CUICEbyCombinedDesign::kSetStitchFactor, 0.5F);
    ASSERT_EQ(design.stitchLengths.size(), 4u);
    EXPECT_FLOAT_EQ(design.stitchLengths[0].values[0], 3.5F);
    EXPECT_FLOAT_EQ(design.stitchLengths[0].values[1], 0.0F);
    // The switch travels as a number, 0 for off and 1 for on.
    EXPECT_FLOAT_EQ(design.stitchLengths[1].values[1], 1.0F);
    EXPECT_FLOAT_EQ(design.stitchLengths[1].values[2], 1.0F);
    EXPECT_FLOAT_EQ(design.stitchLengths[2].values[2], 2.0F);
    // The factor is sent relative to the one before: going from 2.0 to 0.5 sends 0.5 / 2.0 = 0.25,
    // while the entry keeps the absolute 0.5.
    EXPECT_FLOAT_EQ(design.stitchLengths[3].values[2], 0.25F);
    EXPECT_FLOAT_EQ(entry->getStitchFactor(), 0.5F);
    // A reset brings every value back, each once.
    on([&] { combined->resetDesignTransformations(&design); });
    EXPECT_FALSE(entry->isStitchLengthEnabled());
    EXPECT_FLOAT_EQ(entry->getStitchFactor(), 1.0F);
    EXPECT_FLOAT_EQ(entry->getStitchLength(), 8.0F);
    // The three values come back with two more records, 4 + 2 = 6.
    EXPECT_EQ(design.stitchLengths.size(), 6u);
}

TEST_F(CUICEbyDesignTransformationsTest, MovesFollowTheHoopCentreAndWithBastingAroundTheHoopSkipIt)
{
    // The hoop has to be there before the loads, because a loaded design is placed at its centre.
    attachHoop(13);
    MemoryDesign& a = loadSquare(0, 0, 100, 100);
    MemoryDesign& b = loadSquare(0, 0, 100, 100);
    on([&] {
        // Loaded designs come to the hoop centre (360, 250): position (0, 0).
        CUICEbyCombinedDesign::CDesignEntry* entry = combined->findEntry(&b);
        EXPECT_EQ(entry->getPositionX(), 0);
        // The position is an offset from the hoop centre and loses its fraction: 40.7 becomes 40,
        // so the design's centre lands at 360 + 40 = 400. The design loaded last is the selected
        // one, here b.
        combined->applyTransformation(CUICEbyCombinedDesign::kSetPositionX, 40.7F, 0.0F);
        EXPECT_EQ(entry->getPositionX(), 40);
        EXPECT_EQ(combined->getDesignExtent(&b).centreX(), 400);
        combined->addBastingStitches(true);
        // -1 selects the whole combination, so the moves below reach a and b together.
        combined->selectDesign(-1);
    });
    // Basting is a design of its own in the engine, behind the two loaded ones. The check has to
    // stop the test, since the next line takes index 2.
    ASSERT_EQ(engine->designs.designs.size(), 3u);
    MemoryDesign& basting = engine->designs.at(2);
    EXPECT_EQ(basting.name, "$basting_stitches");
    // Adding the basting may already have recorded transforms, so the checks below compare with
    // this count and not with zero.
    const std::size_t bastingMoves = basting.transforms.size();
    announce(CUICEbyCombinedDesign::kBastingParameter, 2);
    on([&] {
        // b already lies 40 units to the right of a, so the left edges are compared with their own
        // earlier values.
        const std::int32_t ax = combined->getDesignExtent(&a).left;
        const std::int32_t bx = combined->getDesignExtent(&b).left;
        combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 10.0F, 0.0F);
        EXPECT_EQ(combined->getDesignExtent(&a).left, ax + 10);
        EXPECT_EQ(combined->getDesignExtent(&b).left, bx + 10);
    });
    EXPECT_EQ(basting.transforms.size(), bastingMoves);
    // Otherwise the whole combination moves, basting and all.
    announce(CUICEbyCombinedDesign::kBastingParameter, 1);
    on([&] { combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 10.0F, 0.0F); });
    EXPECT_EQ(basting.transforms.size(), bastingMoves + 1);
}

TEST_F(CUICEbyDesignTransformationsTest, TheResetUndoesEveryTransformationAndCentresTheDesignInTheHoop)
{
    attachHoop(13);
    MemoryDesign& design = loadSquare(0, 0, 100, 60);
    using E = CUICEbyCombinedDesign;
    // The braced list needs tuples of one type, which is why the unused second value is written as
    // 0.0F. The mix covers both axes of a move, an angle, one scale axis and one mirror.
    for (const auto& [kind, value, second] : {std::tuple{E::kMoveBy, 250.0F, -120.0F}, std::tuple{E::kRotateBy, 30.0F, 0.0F},
                                              std::tuple{E::kSetScaleX, 150.0F, 0.0F}, std::tuple{E::kSetMirrorY, 1.0F, 0.0F}}) {
        entryAfter(kind, value, second);
    }
    on([&] {
        // The reset leads to the hoop centre, not to the coordinates the square was made with.
        combined->resetDesignTransformations(&design);
        const CUICEbyCombinedDesign::CDesignEntry* entry = combined->findEntry(&design);
        ASSERT_NE(entry, nullptr);
        EXPECT_FLOAT_EQ(entry->getRotation(), 0.0F);
        EXPECT_FLOAT_EQ(entry->getScaleX(), 100.0F);
        EXPECT_FALSE(entry->isMirroredY());
        // Hoop 13's centre is (360, 250).
        const UICEby::CUICEbyExtent e = combined->getDesignExtent(&design);
        // The extent shows that the design itself went back; the positions below show that the
        // entry agrees with it.
        EXPECT_EQ(e.centreX(), 360);
        EXPECT_EQ(e.centreY(), 250);
        EXPECT_EQ(entry->getPositionX(), 0);
        EXPECT_EQ(entry->getPositionY(), 0);
    });
}

TEST_F(CUICEbyDesignTransformationsTest, AForbiddenKindChangesNothing)
{
    MemoryDesign& design = loadSquare(100, 100, 300, 200);
    // A layer whose thread has this description makes the combination refuse to scale, while moves
    // still pass.
    design.layers.front()->thread.description = "<stone";
    // Clears what the load announced, so that the empty list below speaks for the refused scaling
    // alone.
    observer.take();
    CUICEbyCombinedDesign::CDesignEntry* entry = entryAfter(CUICEbyCombinedDesign::kScaleBy, 20.0F);
    // 100 + 20 would have given 120. The refusal is silent: no transform, no notification.
    EXPECT_FLOAT_EQ(entry->getScale(), 100.0F);
    EXPECT_TRUE(design.transforms.empty());
    EXPECT_TRUE(notifications().empty());
    // A move is still allowed.
    entryAfter(CUICEbyCombinedDesign::kMoveBy, 5.0F, -5.0F);
    // Both axes of the move travel in a single transform.
    EXPECT_EQ(design.transforms.size(), 1u);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"changed 1 1"}));
}

TEST_F(CUICEbyDesignTransformationsTest, NothingHappensWithoutAnEntryAndAnUnknownKindThatPassesIsFatal)
{
    // Added without a load, so the combination has no entry for itself yet.
    addDesign(0, 0, 10, 10);
    // The whole combination has no entry before a load.
    on([&] { combined->applyTransformation(CUICEbyCombinedDesign::kMoveX, 10.0F, 0.0F); });
    EXPECT_TRUE(notifications().empty());
    loadSquare(100, 100, 300, 200);
    // Kind 30 must pass this check, or the call below would be refused quietly and never reach the
    // assertion.
    on([&] { EXPECT_TRUE(combined->isOperationAllowed(30)); });
    // In this style the child process starts the test program afresh and runs this test again up
    // to the death statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs inside the death statement and so in the child process; the parent keeps its trace
    // controller.
    auto quiet = [] { TCSI::setTraceController(nullptr); };
    // The comma expression detaches the tracing before the fatal call. The pattern is matched
    // against the child's error output and names the source file where the assertion must fire.
    EXPECT_DEATH((quiet(), on([&] { combined->applyTransformation(30, 1.0F, 0.0F); })), "Assertion failed! \\(.*CUICEbyDesignEntry.cpp");
}

TEST(CUICEbyAffineTransformTest, TheOperationsComposeInTheirOrder)
{
    UICEby::CUICEbyAffineTransform t;
    UICEby::CUICEbyAffineTransform translation;
    translation.translate(2, 3);
    // Composing with a fresh transform gives the plain translation, so a fresh one acts as the
    // identity.
    t.compose(translation);
    EXPECT_EQ(t.tx, 2.0);
    EXPECT_EQ(t.ty, 3.0);
    EXPECT_EQ(t.m11, 1.0);
    UICEby::CUICEbyAffineTransform r;
    // The centre comes first, then the angle in degrees. (11, 10) lies one unit right of (10, 10),
    // so half a turn takes it to (9, 10).
    r.rotate(10, 10, 180);
    double x = 11, y = 10;
    r.apply(x, y);
    EXPECT_NEAR(x, 9, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
    UICEby::CUICEbyAffineTransform s;
    // The matrix keeps the sign of a scaling, while scaleX holds its size without the sign.
    s.scale(-1, 2);
    EXPECT_EQ(s.m11, -1.0);
    EXPECT_EQ(s.m22, 2.0);
    EXPECT_EQ(s.scaleX, 1.0);
    EXPECT_EQ(s.scaleY, 2.0);
    UICEby::CUICEbyAffineTransform flat;
    // A zero factor makes the determinant 0, so there is no inverse; out then has 0 in m11 and not
    // the 1 it started with.
    flat.scale(0, 1);
    UICEby::CUICEbyAffineTransform out;
    flat.invert(out);
    EXPECT_EQ(out.m11, 0.0);
    UICEby::CUICEbyAffineTransform m;
    // Mirrors x about 5: 2 * 5 - 7 = 3. The second flag is off, so y stays at 4.
    m.mirror(5, 0, true, false);
    x = 7;
    y = 4;
    m.apply(x, y);
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, 4, 1e-9);
}
