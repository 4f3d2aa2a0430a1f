// Saving designs: the free-space rule, and a save without a catalogue, which ends at once, as
// the deletions and choices that need one are skipped.
#include "ControlTesting.h"

#include "persistence/PCC/CCatalogNode.h"

using namespace control_testing;
using combined_testing::ScriptedBoxes;

namespace {

TEST(CUICEbyControlFreeSpaceTest, TwoUnitsPerStitchMustBeLeft)
{
    const struct {
        double free;
        double extra;
        std::int32_t stitches;
        bool room;
    } cases[] = {
        {1000, 0, 500, false},  // nothing left over
        {1001, 0, 500, true},
        {900, 400, 600, true},  // an overwritten entry gives its size back
        {900, 200, 600, false},
        {0, 5000, 1, false},    // a full device takes nothing, whatever is given back
        {-1, 5000, 1, false},
        {1, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UICEby::CUICEbyControl::hasRoomFor(c.free, c.extra, c.stitches), c.room)
            << c.free << " + " << c.extra << " for " << c.stitches;
    }
}

class CUICEbyControlSavingTest : public ControlTest {};

TEST_F(CUICEbyControlSavingTest, WithoutACatalogueASaveEndsInEditing)
{
    designOfStitches(10);
    startControl();
    ASSERT_EQ(leaf(), "editDesign");
    call([](Control& c) { c.saveDesign(); });
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(mode(), 6);
    // Deleting: the same escape leaves the delete list for the save dialog, and one more ends it.
    call([](Control& c) { c.deleteDesign(); });
    EXPECT_EQ(leaf(), "saveDesign");
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "editDesign");
}

TEST_F(CUICEbyControlSavingTest, WithoutACatalogueChoicesAndDeletionsAreSkipped)
{
    startControl();
    ASSERT_EQ(leaf(), "newDesign_select");
    ScriptedBoxes& asked = boxes();
    MMU::CRcPtrConst<PCC::CCatalogEntry> rose(new PCC::CCatalogEntry("Rose"));
    // A chosen entry opens no reader: the selection stays.
    chosen(rose);
    EXPECT_EQ(leaf(), "newDesign_select");
    // Deleting asks nothing.
    call([](Control& c) { c.deleteDesign(); });
    ASSERT_EQ(leaf(), "createDesign_deleteDesign");
    EXPECT_EQ(mode(), 4);
    chosen(rose);
    EXPECT_EQ(leaf(), "createDesign_deleteDesign");
    EXPECT_TRUE(asked.kinds.empty());
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "newDesign_select");
    // A number finds nothing and shows nothing.
    std::string shown = "-";
    on([&] {
        control->selectDesignByNumber(3, true);
        shown = control->getNumberText()->getText();
    });
    EXPECT_EQ(shown, "");
}

}  // namespace
