#include "ui/UICZorva/screens/KmtScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// A function button of a page's grid: sets the parameter to its code on release.
void addFunction(CScreenRows& rows, int depth, int param, int code, const char* icon, int x, int y)
{
    rows.add(depth, "", "valueButton", x, y, 60, 50,
             "model=param(" + std::to_string(param) + ") fixed=" + std::to_string(code) + " release look=function(" + icon +
                 ") nav=dialogDeck:0");
}

// The page card with its location picture or deck after it.
void addFunctionPageHead(CScreenRows& rows, const std::string& id)
{
    rows.add(0, id, "panel", 0, 0, 480, 272, "status look=icon(PANELCONFIGURATIONHANDLEBUTTONSNORMAL) show=stopUSCOnly");
}

// The close button and the grid the function buttons go in.
void addCloseAndGrid(CScreenRows& rows, const std::string& id)
{
    rows.add(1, id + ".close", "button", 403, 0, 52, 42, "release look=functionClose nav=dialogDeck:0");
    rows.add(1, id + ".grid", "panel", 96, 32, 295, 105, "status look=plain hide=sendMsg(CMsgPARSaveParameterSettings, '')");
}

// The back-kick page, card 1 of the dialog deck.
void addBackKickPage(CScreenRows& rows)
{
    addFunctionPageHead(rows, "backKickPage");
    rows.add(1, "", "panel", 68, 152, 344, 92, "look=icon(RENDERING_SITDOWN)");
    rows.add(1, "", "panel", 224, 200, 32, 34, "look=icon(RENDERING_MARKER)");
    addCloseAndGrid(rows, "backKickPage");
    addFunction(rows, 2, 663, 0, "ICON_16_013_01", 58, 0);
    addFunction(rows, 2, 663, 2, "ICON_16_012_01", 116, 0);
    addFunction(rows, 2, 663, 3, "ICON_16_014_01", 174, 0);
    addFunction(rows, 2, 663, 6, "ICON_16_018_01", 0, 0);
    rows.add(2, "backKickPage.debug", "panel", 0, 51, 60, 50, "status model=debugVisible look=plain");
    addFunction(rows, 3, 663, 7, "ICON_16_017_01", 0, 0);
}

// A handle-key page: seven codes in two rows, code 7 in debug mode, the location deck on the
// active handle type with the key's markers on the rear and front pictures.
void addKeyPage(CScreenRows& rows, const std::string& id, int param, int rearX, int frontX)
{
    addFunctionPageHead(rows, id);
    addCloseAndGrid(rows, id);
    addFunction(rows, 2, param, 0, "ICON_16_013_01", 116, 0);
    addFunction(rows, 2, param, 2, "ICON_16_012_01", 174, 0);
    addFunction(rows, 2, param, 3, "ICON_16_014_01", 232, 0);
    addFunction(rows, 2, param, 6, "ICON_16_018_01", 0, 0);
    addFunction(rows, 2, param, 1, "ICON_16_011_01", 58, 0);
    addFunction(rows, 2, param, 4, "ICON_16_016_01", 0, 51);
    addFunction(rows, 2, param, 5, "ICON_16_015_01", 58, 51);
    rows.add(2, id + ".debug", "panel", 116, 51, 60, 50, "status model=debugVisible look=plain");
    addFunction(rows, 3, param, 7, "ICON_16_017_01", 0, 0);
    rows.add(1, id + ".location", "deck", 68, 152, 344, 92, "status model=activeHandleType look=plain");
    rows.add(2, "", "panel", 0, 0, 344, 92, "look=plain");
    rows.add(2, "", "panel", 0, 0, 344, 92, "status look=icon(RENDERING_REAR)");
    rows.add(3, "", "panel", rearX, 4, 32, 32, "look=icon(RENDERING_MARKER)");
    rows.add(2, "", "panel", 0, 0, 344, 92, "status look=icon(RENDERING_FRONT)");
    rows.add(3, "", "panel", frontX, 4, 32, 32, "look=icon(RENDERING_MARKER)");
}

// Cards 1 to 5 of the dialog deck: the back kick, then handle keys 0 to 3.
void makeFunctionPages(CScreenRows& rows)
{
    addBackKickPage(rows);
    addKeyPage(rows, "key0Page", 651, 44, 50);
    addKeyPage(rows, "key1Page", 652, 72, 70);
    addKeyPage(rows, "key2Page", 653, 241, 242);
    addKeyPage(rows, "key3Page", 654, 266, 260);
}

}  // namespace

std::span<const Node> kmtFunctionPages()
{
    return madeRows<&makeFunctionPages>();
}

}  // namespace UICZorva::screens
