// Placement of an element in an area and what it leaves of the area.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFAlignment.h"

using UIF::CUIFAlignment;

namespace {

// Joins the edges in the order left, top, right, bottom, which the strings in the tables follow.
// Edges are inclusive: an element 10 pixels wide at x 0 reads "0,...,9,...".
std::string text(const PegRect& r)
{
    return std::to_string(r.wLeft) + "," + std::to_string(r.wTop) + "," + std::to_string(r.wRight) + "," +
           std::to_string(r.wBottom);
}

}  // namespace

TEST(CUIFAlignmentTest, PlacesAndReservesItsSide)
{
    const PegRect area(0, 0, 99, 49);
    // The arguments are a horizontal mode and offset, a vertical mode and offset, and whether to
    // reserve. Mode 0 is the near edge, 1 the centre, 2 the far edge: {2, 3, 2, 4} ends at 99 - 3
    // = 96 and 49 - 4 = 45. Unknown modes such as 7 and 9 fall back to the top left corner, ignore
    // the offsets and reserve nothing.
    const struct {
        CUIFAlignment alignment;
        const char* placed;
        const char* remaining;
    } cases[] = {
        {CUIFAlignment(), "45,20,54,29", "54,29,99,49"},
        {CUIFAlignment(0, 0, 1, 0, true), "0,20,9,29", "9,0,99,49"},
        {CUIFAlignment(0, 0, 1, 0, false), "0,20,9,29", "0,0,99,49"},
        {CUIFAlignment(2, 3, 2, 4, true), "87,36,96,45", "0,0,87,49"},
        {CUIFAlignment(1, 0, 0, 2, true), "45,2,54,11", "0,11,99,49"},
        {CUIFAlignment(1, 0, 2, 0, true), "45,40,54,49", "0,0,99,40"},
        {CUIFAlignment(0, 5, 0, 6, true), "5,6,14,15", "14,0,99,49"},
        {CUIFAlignment(7, 5, 9, 6, true), "0,0,9,9", "0,0,99,49"},
    };
    for (const auto& c : cases) {
        PegRect remaining = area;
        EXPECT_EQ(text(c.alignment.place(area, 10, 10, &remaining)), c.placed) << c.placed;
        EXPECT_EQ(text(remaining), c.remaining) << c.placed;
    }
}

TEST(CUIFAlignmentTest, WithoutReserveTheRemainingAreaBecomesTheArea)
{
    const CUIFAlignment alignment(0, 0, 0, 0, false);
    const PegRect area(10, 10, 59, 39);
    PegRect remaining(0, 0, 5, 5);
    alignment.place(area, 5, 5, &remaining);
    EXPECT_EQ(text(remaining), text(area));
    // The area itself as the remaining area stays as it is.
    PegRect same = area;
    alignment.place(same, 5, 5, &same);
    EXPECT_EQ(text(same), text(area));
    // A null remaining area is accepted; 5 pixels from 10 end at 14.
    EXPECT_EQ(text(alignment.place(area, 5, 5, nullptr)), "10,10,14,14");
}
