// The cards of the setup menu deck: main matrix, automatic securing, sound, test scripts,
// monitoring and customization.
#include "ui/UICZorva/screens/SetupScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/SetupCrumbs.h"
#include "ui/UICZorva/screens/SetupTiles.h"

namespace UICZorva::screens {

namespace {

// Rows pick a look by name, and the arguments in parentheses replace $1 and $2 in its text, even
// inside a name. So bar(NORMAL, PRESSED) draws BUTTONSAAKMTTOGGLEBARSOUNDNORMAL in s0 and
// BUTTONSAAKMTTOGGLEBARSOUNDPRESSED in s2, and scroll(UP) uses SCROLL_UP_DISABLED in s1. A renamed
// look must be renamed in the rows that use it as well.
constexpr LookDef kPageLooks[] = {
    {"page", "s0: frame 1, back PANELSETTINGSNORMAL at C0/C0"},
    {"stepFrame", "s0: frame 1; s2: frame 1"},
    {"setupStep", "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMBSETUPNORMAL at C0/C0"},
    {"setupButton",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMBSETUPNORMAL at C0/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMBSETUPNORMAL at C0/C0"},
    {"follow", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content $1 at C0/C0"},
    {"tile", "s0: frame 1, back PANELSETUPMATRIXUNIT01 at C0/C0, content $1 at C0/C0"},
    {"more", "s0: frame 1, content BUTTONPANELMORENORMAL at R3/B3; s2: frame 1, content BUTTONPANELMOREPRESSED at R3/B3"},
    {"hiddenStep",
     "s0: frame 1, back BUTTON60NORMAL at C0/C0, content AS5-A at C0/C0; "
     "s2: frame 1, back BUTTON60NORMAL at C0/C0, content AS5-A at C0/C0"},
    {"unit02", "s0: frame 1, back PANELSETUPMATRIXUNIT02 at C0/C0, content $1 at C0/C0"},
    {"unit04", "s0: frame 1, back PANELSETUPMATRIXUNIT04 at C0/C0"},
    {"unit10", "s0: frame 1, back PANELSETUPMATRIXUNIT10 at C0/C0, content ICON_12_004_01NORMAL at C0/C-30"},
    {"switch",
     "s0: frame 1, back BUTTONPANELSWITCHBACKGROUND at C0/C0, content BUTTONPANELSWITCHSLIDER at L0/C0; "
     "s2: frame 1, back BUTTONPANELSWITCHBACKGROUND at C0/C0, content BUTTONPANELSWITCHSLIDER at R0/C0"},
    // $1 MINUS or PLUS.
    {"stepButton",
     "s0: frame 1, back BUTTONIDIALOGVALUEEDITTOGGLENORMAL$1 at C0/C0; "
     "s1: back BUTTONIDIALOGVALUEEDITTOGGLEDISABLED$1 at C0/C0*; "
     "s2: frame 1, back BUTTONIDIALOGVALUEEDITTOGGLENORMAL$1 at C0/C0; "
     "s3: back BUTTONIDIALOGVALUEEDITTOGGLEDISABLED$1 at C0/C0*; "
     "s6: frame 1, back BUTTONIDIALOGVALUEEDITTOGGLEPRESSED$1 at C0/C0"},
    {"resetButton",
     "s0: frame 1, value f2 (48,48,48) at C0/C0, back BUTTONIDIALOGSMALLNORMAL at C0/C0; "
     "s1: back BUTTONIDIALOGSMALLNORMAL at C0/C0; "
     "s2: frame 1, value f2 (48,48,48) at C0/C0, back BUTTONIDIALOGSMALLSELECTED at C0/C0; "
     "s6: frame 1, value f5 (0,0,0) at C0/C0*, back BUTTONIDIALOGSMALLPRESSED at C0/C0"},
    {"soundDeck", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"icon", "s0: frame 1, back $1 at C0/C0"},
    {"keysOff", "s0: frame 1, back BUTTONPANELKEYBOARD$1DISABLED at C0/C0"},
    {"keysOffPressed", "s0: frame 1, back BUTTONPANELKEYBOARD$1DISABLED at C0/C0; s2: frame 1, back BUTTONIDIALOGREGULARPRESSED at C0/C0"},
    {"keys", "s0: frame 1, back BUTTONPANELKEYBOARD$1NORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARD$1PRESSED at C0/C0"},
    {"barOff",
     "s0: frame 1, back BUTTONSAAKMTTOGGLEBARSOUNDDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONIDIALOGREGULARPRESSED at C0/C0, content ICON_12_051_01PRESSED at C0/C0"},
    {"bar", "s0: frame 1, back BUTTONSAAKMTTOGGLEBARSOUND$1 at C0/C0; s2: frame 1, back BUTTONSAAKMTTOGGLEBARSOUND$2 at C0/C0"},
    {"monitor", "s0: frame 1, back ICON_12_047_01NORMAL at C0/C0; s2: frame 1, back ICON_12_003_01NORMAL at C0/C0"},
    {"esc", "s0: frame 4, fill (164,164,164), back ESC at C0/C0; s2: frame 6, fill (128,255,255)"},
    {"scriptEntry",
     "s0: frame 4, fill (192,192,192), value f5 (0,0,0) at L7/C0*, content (model) at L4/C0*; "
     "s2: frame 6, fill (0,255,255), value f5 (0,0,255) at L7/C0*, content (model) at L4/C0*; "
     "s4: frame 4, fill (0,255,0), value f5 (0,0,0) at L7/C0*, content (model) at L4/C0*"},
    // $1 UP or DOWN.
    {"scroll",
     "s0: frame 4, fill (255,153,187), content SCROLL$1 at C0/C0; s1: content SCROLL_$1_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content SCROLL$1 at C0/C0"},
    {"scriptTitle", "s0: frame 1, label \"Test Scripts in 'testscripts.zip'\" f5 (0,0,0) at L0/C0*"},
    {"welcomeField", "s0: frame 1, back INPUTFIELDTEXTICON at C0/C0"},
    {"welcomeText", "s0: frame 1, value f4 (255,255,255) at L0/C0*; s2: frame 1, value f4 (255,255,255) at L60/C0*"},
    {"unit", "s0: frame 1, back PANELSETUPMATRIXUNIT$1 at C0/C0"},
    {"wallpaperEntry", "s0: frame 1, content (model) at C0/C0; s2: frame 1, back WALLPAPERSELECTED at C0/C0, content (model) at C0/C0"},
    {"mark", "s0: frame 1, back ICONBANDEROLERIGHTCONFIRM at R0/T0"},
};

// The positions form a grid with columns 150 apart (15, 165, 315) and rows 106 apart (49, 155).
// The cell at 315, 155 stays empty. Only the last tile carries an action text of its own.
constexpr CSetupTile kMatrixTiles[] = {
    {15, 49, "ICON_12_066_01NORMAL", "w5230"},
    {15, 155, "ICON_12_004_01NORMAL", "w5239"},
    {165, 49, "ICON_12_002_01NORMAL", "w5234", "w5061"},
    {315, 49, "ICON_12_003_02NORMAL", "w5236", "w5061"},
    {165, 155, "ICON_12_067_01NORMAL", "w5243", nullptr, "select(local(pageB), 0)"},
};

// Card 0: the tiles lead to the pages; the setup button asks for the home menu.
void makeMatrixPage(CScreenRows& rows)
{
    // The first number of a row is its depth: a row belongs to the nearest earlier row that is one
    // level higher, and its position counts from that parent. Moving a row can therefore give it
    // another parent. The page itself is depth 0 and fills the 480 by 272 area.
    rows.add(0, "matrix", "panel", 0, 0, 480, 272, "status look=page show=setupMode(1)");
    // At x -129 with a width of 70 this button ends at -59, so it lies wholly to the left of the
    // page.
    rows.add(1, "w4608", "button", -129, 39, 70, 70, "help=w4608 look=hiddenStep");
    addSetupTiles(rows, CTileSize::Wide, kMatrixTiles);
    rows.add(1, "matrixSetup", "button", 7, 8, 53, 30, "look=setupButton click=sewMode(3, 160)");
}

// Card 1: the number of securing stitches.
void makeSecuringPage(CScreenRows& rows)
{
    // The number passed to setupMode doesn't identify the page: the customization page announces
    // 140 as well.
    rows.add(0, "securing", "panel", 0, 0, 480, 272, "status look=page show=setupMode(140)");
    addCrumbStep(rows, CCrumbStep::Setup, "securingBack");
    // The 1 matches the single crumb step added before this one. A page with two earlier steps
    // passes 2, so the number has to change along with the addCrumbStep calls.
    addOwnCrumb(rows, 1, "securingStep", "follow(ICONBREADCRUMBAUTOMATICSECURINGNORMAL)", -54);
    rows.add(1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_066_01NORMAL)");
    rows.add(1, "", "panel", 165, 49, 300, 106, "status look=unit04");
    // Three buttons share parameter 579: this one steps it by -1, the next by 1, and the last
    // resets it. They stand 45 apart but are 55 wide, so neighbours overlap by 10.
    rows.add(2, "w5232", "valueButton", 8, 26, 55, 52, "model=param(579) help=w5232 look=stepButton(MINUS) step=-1 repeat=1 nowrap");
    rows.add(2, "w5231", "valueButton", 98, 26, 55, 52, "model=param(579) help=w5231 look=stepButton(PLUS) step=1 repeat=1 nowrap");
    // The stepButton look draws no value, while resetButton does, so the middle button is also
    // where the current stitch count is read.
    rows.add(2, "w5233", "valueButton", 53, 26, 55, 52, "model=param(579) help=w5233 look=resetButton reset");
}

// Card 2: audio on or off, the key-beep type and the beep for fabric moved too fast.
void makeSoundPage(CScreenRows& rows)
{
    rows.add(0, "sound", "panel", 0, 0, 480, 272, "status look=page show=setupMode(143)");
    addCrumbStep(rows, CCrumbStep::Setup, "soundBack");
    addOwnCrumb(rows, 1, "soundStep", "follow(ICONBREADCRUMBSOUNDNORMAL)", -54);
    rows.add(1, "", "panel", 15, 49, 150, 212, "status look=unit10");
    // The switch and the deck further down are bound to the same parameter 84. Flipping the switch
    // is thus enough to change the visible card, and no click action has to connect them.
    rows.add(2, "w5240", "valueButton", 41, 73, 70, 110, "model=param(84) help=w5240 look=switch");
    // These two panels are only the background of the sound controls. The deck that follows spans
    // x 150 to 492 and y 42 to 272 and so covers both of them.
    rows.add(1, "", "panel", 165, 155, 300, 106, "look=unit04");
    rows.add(1, "", "panel", 165, 49, 300, 106, "look=unit04");
    // The value of parameter 84 chooses the card by its order among the deck's children: 0 shows
    // soundOff, 1 shows soundOn. Swapping the two groups of rows would show the wrong one.
    rows.add(1, "soundDeck", "deck", 150, 42, 342, 230, "model=param(84) status look=soundDeck");
    rows.add(2, "soundOff", "panel", 0, 0, 342, 230, "status look=plain");
    rows.add(3, "", "panel", 0, 0, 499, 355, "status look=plain");
    rows.add(4, "", "panel", 27, 20, 34, 83, "look=icon(ICON_12_053_01NORMAL)");
    rows.add(4, "", "panel", 21, 135, 51, 68, "look=icon(ICON_12_070_01NORMAL)");
    // With audio off the keys are plain panels without a model, so they can't change the beep
    // type, though they still carry a help id. They sit at the same places as the buttons of the
    // other card, which keeps the picture steady when the cards change.
    rows.add(4, "", "panel", 57, 35, 58, 52, "help=w5241 look=keysOff(1)");
    rows.add(4, "", "panel", 106, 35, 58, 52, "help=w5241 look=keysOff(2)");
    rows.add(4, "", "panel", 155, 35, 58, 52, "help=w5241 look=keysOffPressed(3)");
    rows.add(4, "", "panel", 204, 35, 58, 52, "help=w5241 look=keysOffPressed(4)");
    rows.add(4, "", "panel", 257, 35, 52, 52, "help=w5241 look=barOff");
    rows.add(4, "", "panel", 257, 139, 52, 52, "help=w5064 look=barOff");
    rows.add(2, "soundOn", "panel", 0, 0, 342, 230, "status look=plain");
    // The five beep buttons share parameter 86, and each stands for the one value in its fixed
    // entry, so beep3 stands for 3. The bar button is value 0 and the keys are 1 to 4. They are
    // added from right to left, and the keys, 58 wide but 49 apart, overlap by 9.
    rows.add(3, "beep0", "valueButton", 257, 35, 52, 52, "model=param(86) help=w5241 look=bar(NORMAL, PRESSED) fixed=0 card=10");
    rows.add(3, "beep4", "valueButton", 204, 35, 58, 52, "model=param(86) help=w5241 look=keys(4) fixed=4 card=10");
    rows.add(3, "beep3", "valueButton", 155, 35, 58, 52, "model=param(86) help=w5241 look=keys(3) fixed=3 card=10");
    rows.add(3, "beep2", "valueButton", 106, 35, 58, 52, "model=param(86) help=w5241 look=keys(2) fixed=2 card=10");
    rows.add(3, "beep1", "valueButton", 57, 35, 58, 52, "model=param(86) help=w5241 look=keys(1) fixed=1 card=10");
    // The arguments of bar are swapped compared with beep0, so value state s0 gets the PRESSED
    // picture and s2 the NORMAL one. This button also steps its own parameter 101 instead of
    // setting a fixed value.
    rows.add(3, "w5242", "valueButton", 257, 139, 52, 52, "model=param(101) help=w5242 look=bar(PRESSED, NORMAL) step=1 card=10");
    // The two icons repeat those of the off card at the same positions. They are one level higher
    // here because the off card has an extra panel around its contents, and that panel starts at
    // 0, 0 and so shifts nothing.
    rows.add(3, "", "panel", 27, 20, 34, 83, "look=icon(ICON_12_053_01NORMAL)");
    rows.add(3, "", "panel", 21, 135, 51, 68, "look=icon(ICON_12_070_01NORMAL)");
}

// Card 3: the scripts of the test-script archive, six at a time.
constexpr Node kScripts[] = {
    {0, "scripts", "panel", 0, 0, 480, 272, "status look=plain show=setupMode(1)"},
    {1, "scriptEsc", "button", 415, 233, 60, 36, "style=esc look=esc"},
    {1, "scriptList", "list", 5, 2, 429, 230, "model=scripts('testscripts.zip') status style=list scroll=6 look=plain"},
    {2, "", "button", 0, 0, 427, 36, "look=scriptEntry"},
    {2, "", "button", 0, 39, 427, 36, "look=scriptEntry"},
    {2, "", "button", 0, 77, 427, 36, "look=scriptEntry"},
    {2, "", "button", 0, 116, 427, 36, "look=scriptEntry"},
    {2, "", "button", 0, 154, 427, 36, "look=scriptEntry"},
    {2, "", "button", 0, 193, 427, 36, "look=scriptEntry"},
    {1, "scriptBack", "button", 437, 79, 38, 36, "style=scroll help=w0326 look=scroll(UP) repeat=1"},
    {1, "scriptForward", "button", 437, 118, 38, 36, "style=scroll help=w0219 look=scroll(DOWN) repeat=1"},
    {1, "", "panel", 5, 233, 387, 36, "look=scriptTitle"},
};

// Card 4: the upper and lower thread monitors; no sub-mode announcement.
void makeMonitoringPage(CScreenRows& rows)
{
    // Unlike the other pages of this deck, this row has no show entry.
    rows.add(0, "monitoring", "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Setup, "monitoringBack");
    addOwnCrumb(rows, 1, "monitoringStep", "follow(ICONBREADCRUMBMONITORINGNORMAL)", -54);
    rows.add(1, "", "panel", 165, 49, 300, 106, "status look=unit04");
    // The picture and the switch beside it are bound to the same parameter, so the picture follows
    // the switch: the monitor look has one icon for s0 and another for s2. The panel only displays
    // the state, and the valueButton changes it.
    rows.add(2, "", "panel", 0, 0, 145, 106, "model=param(90) help=w5237 look=monitor");
    rows.add(2, "w5237", "valueButton", 195, 0, 70, 106, "model=param(90) help=w5237 look=switch");
    rows.add(1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_045_01NORMAL)");
    rows.add(1, "", "panel", 15, 155, 150, 106, "look=unit02(ICON_02_006_01)");
    rows.add(1, "", "panel", 165, 155, 300, 106, "status look=unit04");
    // The parameter numbers run against the order on the screen: the upper row uses 90 and this
    // lower one 89. Keep each picture and its switch on the same number.
    rows.add(2, "", "panel", 0, 0, 145, 106, "model=param(89) help=w5238 look=monitor");
    rows.add(2, "w5238", "valueButton", 195, 0, 70, 106, "model=param(89) help=w5238 look=switch");
}

// An entry of a wallpaper list, its mark shown while it is the current one.
void addWallpaperEntry(CScreenRows& rows, const std::string& id, int x, int y)
{
    // The depth is fixed at 3, so the call must come after the depth 2 row of its list and before
    // any other row of that depth, or the entry would end up under the wrong parent.
    rows.add(3, id, "button", x, y, 160, 60, "status look=wallpaperEntry");
    // The mark is a deck of two cards, first an empty panel and then the one with the mark, so
    // their order decides what is shown. At x 122 with a width of 38 it ends at 160, flush with
    // the right edge of the entry.
    rows.add(4, "", "deck", 122, 5, 38, 49, "status look=plain");
    rows.add(5, "", "panel", 0, 0, 38, 49, "look=plain");
    rows.add(5, "", "panel", 0, 0, 38, 49, "look=mark");
}

// Card 5: the welcome text, the theme and the wallpaper texture.
void makeCustomizationPage(CScreenRows& rows)
{
    // These are the tops of the three entry rows, shared by both lists. The last entry ends at 105
    // + 60 = 165, just inside the list height of 167.
    constexpr int kEntryY[] = {4, 55, 105};
    rows.add(0, "customization", "panel", 0, 0, 480, 272, "status look=page show=setupMode(140)");
    addCrumbStep(rows, CCrumbStep::Setup, "customizationBack");
    addOwnCrumb(rows, 1, "customizationStep", "follow(ICONBREADCRUMBCUSTOMIZATIONNORMAL)", -54);
    rows.add(1, "", "panel", 14, 50, 452, 39, "status help=w5235 look=welcomeField");
    rows.add(2, "welcomeText", "button", 50, 5, 396, 30, "model=param(259) look=welcomeText click=editWelcomeText");
    rows.add(1, "", "panel", 15, 90, 293, 171, "status look=unit(13)");
    rows.add(2, "themeList", "list", 0, 0, 295, 167, "model=themes status help=w4712 scroll=6 look=plain");
    // The six entries fill two columns row by row: an even i goes left, an odd one right, and i /
    // 2 picks the row. For i = 3 this gives theme4 at 136, 55. The number of entries equals the
    // list's scroll=6, so change both together.
    for (int i = 0; i < 6; ++i) addWallpaperEntry(rows, "theme" + std::to_string(i + 1), i % 2 == 0 ? -2 : 136, kEntryY[i / 2]);
    rows.add(1, "", "panel", 309, 90, 157, 171, "status look=unit(14)");
    rows.add(2, "textureList", "list", 0, 0, 154, 167, "model=textures status help=w4712 scroll=3 look=plain");
    // The textures need a single column, so i picks the row directly and texture3 lies at -1, 105.
    // Three entries match scroll=3 of the list above.
    for (int i = 0; i < 3; ++i) addWallpaperEntry(rows, "texture" + std::to_string(i + 1), -1, kEntryY[i]);
}

}  // namespace

std::span<const Node> setupMenuPage(int card)
{
    // The case numbers are the card positions in the setup menu deck. Any number outside 0 to 4, a
    // negative one included, gives the customization page, so the caller gets a page for every
    // input and no sign of a wrong index.
    switch (card) {
    case 0: return madeRows<&makeMatrixPage>();
    case 1: return madeRows<&makeSecuringPage>();
    case 2: return madeRows<&makeSoundPage>();
    // This page is a constant table, so it needs no builder. The other pages are put together by
    // functions because they use shared helpers or loops.
    case 3: return kScripts;
    case 4: return madeRows<&makeMonitoringPage>();
    default: return madeRows<&makeCustomizationPage>();
    }
}

std::span<const LookDef> setupPageLooks()
{
    // The span doesn't own the looks. It refers to a constant array that exists for the whole run,
    // so callers may keep it.
    return kPageLooks;
}

}  // namespace UICZorva::screens
