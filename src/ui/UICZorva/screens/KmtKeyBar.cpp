/*
 * Builds the bar that shows the function assigned to the back kick or to each handle key. An outer
 * deck chooses between the two groups, and each button carries an icon deck that follows the
 * button's own parameter. Pressing a button opens a card of dialogDeck: the back kick card 1, and
 * key n of keys 0 to 3 card n + 2.
 */
#include "ui/UICZorva/screens/KmtScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// The icon deck of a function parameter: one card per function code, past the last the last.
void addFunctionIcons(CScreenRows& rows, int depth, int x, int param, int firstOffset)
{
    struct Icon {
        const char* name;
        int offset;
    };
    // The position in this array is the function code, so the order must match the codes the
    // function pages store: code 1 shows ICON_16_011 and code 4 ICON_16_016 in both places. Only
    // the icon for code 0 takes the caller's offset.
    const Icon icons[] = {{"ICON_16_013_02NORMAL", firstOffset}, {"ICON_16_011_02NORMAL", 0}, {"ICON_16_012_02NORMAL", -2},
                          {"ICON_16_014_02NORMAL", 0},           {"ICON_16_016_02NORMAL", -2}, {"ICON_16_015_02NORMAL", -2},
                          {"ICON_16_018_02NORMAL", -2},          {"ICON_16_017_02NORMAL", -2}};
    rows.add(depth, "", "deck", x, 7, 34, 38, "status model=param(" + std::to_string(param) + ") look=plain");
    for (const Icon& icon : icons) {
        // One level below the deck, so each icon becomes a card of its own.
        rows.add(depth + 1, "", "panel", 0, 0, 34, 38,
                 std::string("look=functionIcon(") + icon.name + ", " + std::to_string(icon.offset) + ")");
    }
}

// The bar under the mode pages: the back-kick button while no handle set is attached, the
// buttons of handle keys 0 to 3 while one or both are. The buttons click on release.
void makeKeyBar(CScreenRows& rows)
{
    // A sum of 0 shows the back kick and 1 matches card=1; a sum of 2 has no card and falls to the
    // last, again the handles.
    rows.add(0, "keyBar", "deck", 10, 210, 234, 55, "status model=sum(param(650), param(676)) mode=2 look=plain");
    rows.add(1, "keyBar.backKick", "panel", 0, 0, 234, 55, "status look=plain");
    rows.add(2, "w5275", "button", 1, 3, 120, 50, "status release help=w5275 look=keyButton(BUTTONCONFIGRECT) nav=dialogDeck:1");
    addFunctionIcons(rows, 3, 71, 663, 0);
    rows.add(1, "keyBar.handles", "panel", 0, 0, 234, 55, "status help=w5275 look=plain card=1");
    rows.add(2, "keyBar.keyDeck", "deck", 0, 0, 234, 55, "status look=plain");
    rows.add(3, "keyBar.keys0to3", "panel", 0, 0, 234, 55, "status look=plain");
    rows.add(4, "key0", "button", 3, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGLEFT1) nav=dialogDeck:2");
    addFunctionIcons(rows, 5, 19, 651, 0);
    rows.add(4, "key1", "button", 59, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGLEFT2) nav=dialogDeck:3");
    addFunctionIcons(rows, 5, 19, 652, 0);
    rows.add(4, "key2", "button", 115, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGRIGHT2) nav=dialogDeck:4");
    addFunctionIcons(rows, 5, 8, 653, 0);
    rows.add(4, "key3", "button", 171, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGRIGHT1) nav=dialogDeck:5");
    addFunctionIcons(rows, 5, 8, 654, 0);
    rows.add(3, "keyBar.keys4and5", "panel", 0, 0, 234, 55, "status look=plain");
    rows.add(4, "key4", "button", 3, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGL)");
    addFunctionIcons(rows, 5, 19, 655, -2);
    rows.add(4, "key5", "button", 171, 3, 60, 50, "status release look=keyButton(BUTTONCONFIGR)");
    addFunctionIcons(rows, 5, 19, 656, -2);
}

}  // namespace

std::span<const Node> kmtKeyBar()
{
    return madeRows<&makeKeyBar>();
}

}  // namespace UICZorva::screens
