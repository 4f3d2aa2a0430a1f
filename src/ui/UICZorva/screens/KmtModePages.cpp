/*
 * Builds the node rows of the four mode pages as text, one make function for each page. A function
 * adds its rows in tree order: the page panel at depth 0, the tabs at depth 1, then
 * addModeContent, whose last row at depth 2 becomes the parent of the depth 3 buttons, value rows
 * and sliders. Those therefore have to come after addModeContent. kmtModePage picks the function
 * for a mode number, and the same number recurs in the page's ids and in the select(kmtMode, n)
 * clicks of the other pages' tabs.
 */
#include "ui/UICZorva/screens/KmtScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// A slider group of a setting: groove, value bar (moves the handle, kit id 1), default bar
// (moves the default marker, kit id 2), the markers and the touch bar over the whole group.
void addModeSlider(CScreenRows& rows, int depth, const std::string& id, int y, const std::string& model)
{
    rows.add(depth, "", "panel", 0, y, 230, 48, "status look=plain");
    rows.add(depth + 1, "", "panel", 18, 19, 194, 7, "look=groove");
    // The number after marker= has to equal the kitid= of the panel this bar moves. Both bars span
    // x 20 to 210, 2 pixels inside the groove's 18 to 212 at each end.
    rows.add(depth + 1, id + ".bar", "barGraph", 20, 21, 190, 3, "model=" + model + " look=valueBar marker=1");
    rows.add(depth + 1, id + ".defaultBar", "barGraph", 20, 27, 190, 5, "model=" + model + " look=defaultBar showDefault marker=2");
    rows.add(depth + 1, id + ".defaultMarker", "panel", 58, 8, 30, 30, "kitid=2 look=defaultMarker");
    rows.add(depth + 1, id + ".handle", "panel", 114, 0, 43, 44, "kitid=1 look=handle");
    // The one interactive part of the group: at 196 by 40 it gives a far larger touch target than
    // the 3 pixel value bar. It names the same model as the other bars, so they follow what a
    // touch sets.
    rows.add(depth + 1, id + ".touch", "barGraph", 18, 3, 196, 40, "model=" + model + " look=touchBar interactive alternate");
}

// A value row of a setting.
struct CModeRow {
    const char* id;
    int y;
    // A whole model expression such as profileParam(646), pasted into the row text as it stands.
    const char* model;
    const char* minusHelp;
    const char* plusHelp;
    // Must be positive, because the minus button just puts a '-' in front of it: 10 gives step=-10
    // and step=10.
    int step;
    const char* icon;
    int iconOffset;
};

// Minus, the reset button holding the value text, plus.
void addModeRow(CScreenRows& rows, int depth, const CModeRow& row)
{
    const std::string id = row.id;
    const std::string model = row.model;
    const std::string step = std::to_string(row.step);
    rows.add(depth, id + ".minus", "valueButton", -1, row.y, 62, 54,
             "model=" + model + " help=" + row.minusHelp + " look=step(MINUS) step=-" + step + " repeat=1 nowrap");
    rows.add(depth, id + ".reset", "valueButton", 55, row.y, 118, 54,
             "model=" + model + " help=w5233 look=reset(" + row.icon + ", " + std::to_string(row.iconOffset) + ") reset");
    // One level deeper than the reset button, so x 41 counts from the button's edge: with the
    // button at 55 the text starts at 96 of the row.
    rows.add(depth + 1, id + ".text", "panel", 41, 9, 59, 35, "model=" + model + " look=valueText");
    rows.add(depth, id + ".plus", "valueButton", 167, row.y, 62, 54,
             "model=" + model + " help=" + row.plusHelp + " look=step(PLUS) step=" + step + " repeat=1 nowrap");
}

// The content panel of a mode page, sliding in from the left each time it shows.
void addModeContent(CScreenRows& rows, const std::string& id)
{
    rows.add(1, "", "panel", 13, 9, 229, 195, "status look=plain");
    // The -229 is the panel's own width, so the slide starts with the panel wholly to the left of
    // its place; a new width needs a new start value.
    rows.add(2, id + ".content", "panel", 0, 0, 229, 195, "status look=plain show=fader(0, -229, 0, 1, 400, 2)");
}

void makeMode0(CScreenRows& rows)
{
    rows.add(0, "mode0", "panel", 0, 0, 300, 272, "status look=modePanel(PANELSEWINGAPPTAB1)");
    // The page's own tab is a panel without a click, so only the other three tabs change kmtMode.
    rows.add(1, "m0.tab0", "panel", 244, 3, 56, 67, "help=w5211 look=currentTabEmpty(ICON_16_001_01PRESSED)");
    rows.add(1, "m0.tab1", "button", 244, 69, 56, 67, "help=w5212 look=tab(ICON_16_002_01NORMAL) click=select(kmtMode, 1)");
    rows.add(1, "m0.tab2", "button", 244, 135, 56, 67, "help=w5213 look=tab(ICON_16_003_01NORMAL) click=select(kmtMode, 2)");
    rows.add(1, "m0.tab3", "button", 244, 203, 56, 67, "help=w5214 look=tab(ICON_16_004_01NORMAL) click=select(kmtMode, 3)");
    addModeContent(rows, "m0");
    // With the rows below, the parts fill the 195 pixel panel with small overlaps: the m0.spi row
    // runs from -1 to 53, its slider from 51 to 99, the m0.idle row from 95 to 149 and its slider
    // from 147 to 195.
    addModeSlider(rows, 3, "m0.idleSlider", 147, "profileParam(641)");
    addModeSlider(rows, 3, "m0.spiSlider", 51, "profileParam(646)");
    addModeRow(rows, 3, {"m0.spi", -1, "profileParam(646)", "w5216", "w5215", 1, "ICON_16_005_01", 12});
    addModeRow(rows, 3, {"m0.idle", 95, "profileParam(641)", "w5219", "w5218", 10, "ICON_16_006_01", 10});
}

void makeMode1(CScreenRows& rows)
{
    rows.add(0, "mode1", "panel", 0, 0, 300, 272, "status look=modePanel(PANELSEWINGAPPTAB2)");
    rows.add(1, "m1.tab1", "panel", 244, 69, 56, 67, "help=w5212 look=currentTab(ICON_16_002_01PRESSED)");
    rows.add(1, "m1.tab2", "button", 244, 135, 56, 67, "help=w5213 look=tab(ICON_16_003_01NORMAL) click=select(kmtMode, 2)");
    rows.add(1, "m1.tab3", "button", 244, 203, 56, 67, "help=w5214 look=tab(ICON_16_004_01NORMAL) click=select(kmtMode, 3)");
    rows.add(1, "m1.tab0", "button", 244, 3, 56, 67, "help=w5211 look=tab(ICON_16_001_01NORMAL) click=select(kmtMode, 0)");
    addModeContent(rows, "m1");
    addModeRow(rows, 3, {"m1.spi", -1, "profileParam(646)", "w5216", "w5215", 1, "ICON_16_005_01", 12});
    addModeSlider(rows, 3, "m1.spiSlider", 51, "profileParam(646)");
}

void makeMode2(CScreenRows& rows)
{
    rows.add(0, "mode2", "panel", 0, 0, 300, 272, "status look=modePanel(PANELSEWINGAPPTAB3)");
    rows.add(1, "m2.tab0", "button", 244, 3, 56, 67, "help=w5211 look=tab(ICON_16_001_01NORMAL) click=select(kmtMode, 0)");
    rows.add(1, "m2.tab1", "button", 244, 69, 56, 67, "help=w5212 look=tab(ICON_16_002_01NORMAL) click=select(kmtMode, 1)");
    rows.add(1, "m2.tab2", "panel", 244, 135, 56, 67, "help=w5213 look=currentTabEmpty(ICON_16_003_01PRESSED)");
    rows.add(1, "m2.tab3", "button", 244, 203, 56, 67, "help=w5214 look=tab(ICON_16_004_01NORMAL) click=select(kmtMode, 3)");
    addModeContent(rows, "m2");
    // These buttons use param(646), not profileParam(646) as modes 0 and 1 do. The number stands
    // twice, in the look for the printed label and in fixed=, and the two must agree.
    rows.add(3, "m2.spi1", "valueButton", 55, -1, 118, 54, "model=param(646) help=w5220 look=spiChoice(1) fixed=1");
    rows.add(3, "m2.spi2", "valueButton", 55, 48, 118, 54, "model=param(646) help=w5221 look=spiChoice(2) fixed=2");
    rows.add(3, "m2.spi4", "valueButton", 55, 98, 118, 54, "model=param(646) help=w5222 look=spiChoice(4) fixed=4");
}

// Free hand: the tabs have no help topics, and the current one sits at y 202.
void makeMode3(CScreenRows& rows)
{
    rows.add(0, "mode3", "panel", 0, 0, 300, 272, "status look=modePanel(PANELSEWINGAPPTAB4)");
    rows.add(1, "m3.tab0", "button", 244, 3, 56, 67, "look=tab(ICON_16_001_01NORMAL) click=select(kmtMode, 0)");
    rows.add(1, "m3.tab1", "button", 244, 69, 56, 67, "look=tab(ICON_16_002_01NORMAL) click=select(kmtMode, 1)");
    rows.add(1, "m3.tab2", "button", 244, 135, 56, 67, "look=tab(ICON_16_003_01NORMAL) click=select(kmtMode, 2)");
    rows.add(1, "m3.tab3", "panel", 244, 202, 56, 67, "look=tab(ICON_16_004_01PRESSED)");
    addModeContent(rows, "m3");
    addModeRow(rows, 3, {"m3.limit", -1, "profileParam(307)", "w5219", "w5218", 10, "ICON_16_006_01", 10});
    addModeSlider(rows, 3, "m3.limitSlider", 51, "profileParam(307)");
}

}  // namespace

std::span<const Node> kmtModePage(int mode)
{
    switch (mode) {
    case 0: return madeRows<&makeMode0>();
    case 1: return madeRows<&makeMode1>();
    case 2: return madeRows<&makeMode2>();
    // Takes mode 3 and also every number outside 0 to 2, negative ones included, so a caller gets
    // a page for any argument.
    default: return madeRows<&makeMode3>();
    }
}

}  // namespace UICZorva::screens
