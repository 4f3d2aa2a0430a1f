/*
 * Assembles the complete stitch-regulated sewing screen as data: constant node tables, a table of
 * looks and the wiring. Each node table counts its depths from 0, and kmtSegments joins the tables
 * into one tree by giving each the depth at which it hangs. Order and depth together decide a
 * node's parent and its card number in a deck, so moving a segment can change what a nav= target
 * opens. kmtScreen builds the list once and binds it to the looks, wiring and vocabulary, and the
 * registration at the end passes on that function's address. Nodes, looks and wiring refer to each
 * other by names inside strings.
 */
#include "ui/UICZorva/screens/KmtScreen.h"

#include <vector>

namespace UICZorva::screens {

namespace {

// The looks that rows name with look=. The text of each gives the drawing for numbered states, s0,
// s1 and so on, parted by semicolons; a look need not list every state. $1 and $2 stand for the
// arguments in the row's parentheses: look=reset(ICON_16_005_01, 12) draws ICON_16_005_01NORMAL at
// L12/C0 in s0 and ICON_16_005_01PRESSED in s6, and look=step(MINUS) draws ICONMINUSNORMAL in s0.
// An argument must therefore be a stem to which each ending used here can be added. Rows in other
// files use these names too, so renaming a look or changing its arguments means changing those
// strings as well.
constexpr LookDef kKmtLooks[] = {
    // The frame.
    {"root", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"busy", "s0: frame 1, back HOURGLASS_SMALL at C0/C0"},
    {"icon", "s0: frame 1, back $1 at C0/C0"},
    {"pageReturn", "s0: frame 1; s2: frame 1; s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    // The common left bar.
    {"barBackground", "s0: frame 1, back PANELSTATUSBARBACKGROUND at L0/C0"},
    {"tensionButton", "s0: frame 1; s2: frame 1; s6: frame 1"},
    {"tensionGrey", "s0: frame 1, value f1 (150,150,150) at C0/C0"},
    {"tensionYellow", "s0: frame 1, value f1 (255,255,0) at C0/C0"},
    {"bobbinButton", "s0: frame 1, back ICON_02_006_01 at C-2/C0"},
    {"winding", "s0: frame 1, label 'winding' f1 (255,255,0) at C0/T2"},
    {"blinkBobbin", "s0: frame 1, back ICONSTATUSBARICONSBOBBINALTERNATE at L0/T0; s4: frame 1, back LOWER_THREAD at C0/T0"},
    {"footButton", "s0: frame 1, back ICON_02_008_01 at C-2/C0; s2: frame 1, back ICON_02_008_02 at C-2/C0"},
    {"profileButton", "s0: frame 1, back ICON_02_009_01 at C-2/C7"},
    {"profileLabel",
     "s0: frame 1, label 'P' f1 (150,150,150) at L0/C0*, value f1 (150,150,150) at L3/C0; "
     "s2: frame 1, label 'P' f1 (255,255,0) at L0/C0*, value f1 (255,255,0) at L3/C0"},
    {"statusTile", "s0: frame 1; s2: frame 1"},
    {"debug", "s0: frame 1; s2: frame 1"},
    // The left column.
    {"foot", "s0: frame 1, back ZORVAFOOT at C0/C0"},
    {"needleStop",
     "s0: frame 1, back SAAEMBOSSMENT at C0/C0, content ICON_03_004_01NORMAL at C-1/C-1; "
     "s2: frame 1, back SAAEMBOSSMENT at C0/C0, content ICON_03_004_02NORMAL at C-1/C-1"},
    {"marker", "s0: frame 1, back ICON_16_010_01 at C0/C0"},
    {"footArea", "s0: frame 1; s2: frame 1"},
    // The mode pages.
    {"modePanel", "s0: frame 1, content $1 at R0/T0"},
    {"tab", "s0: frame 1, back $1 at C0/C0; s2: empty"},
    {"currentTab", "s0: frame 1, back $1 at C0/C0"},
    {"currentTabEmpty", "s0: frame 1, back $1 at C0/C0; s2: empty"},
    // $1 MINUS or PLUS.
    {"step",
     "s0: frame 1, back BUTTONSTANDARDSQUARENORMAL at C0/C0, content ICON$1NORMAL at C0/C0; "
     "s1: content ICON$1DISABLED at C0/C0, back BUTTONSTANDARDSQUAREDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONSTANDARDSQUARENORMAL at C0/C0, content ICON$1NORMAL at C0/C0; "
     "s3: content ICON$1DISABLED at C0/C0, back BUTTONSTANDARDSQUAREDISABLED at C0/C0; "
     "s6: frame 1, back BUTTONSTANDARDSQUAREPRESSED at C0/C0, content ICON$1PRESSED at C0/C0"},
    // $1 the row's icon without NORMAL or PRESSED, $2 its offset from the left.
    {"reset",
     "s0: frame 1, back BUTTONSTANDARDRECTNORMAL at C0/C0, content $1NORMAL at L$2/C0; "
     "s1: content $1NORMAL at L$2/C0, back BUTTONSTANDARDRECTNORMAL at C0/C0; "
     "s2: frame 1, back BUTTONSTANDARDRECTSELECTED at C0/C0, content $1NORMAL at L$2/C0; "
     "s3: back BUTTONSTANDARDRECTNORMAL at C0/C0*; "
     "s6: frame 1, back BUTTONSTANDARDRECTPRESSED at C0/C0, content $1PRESSED at L$2/C0"},
    {"valueText",
     "s0: frame 1, value f2 (48,48,48) at R0/C0; s2: frame 1, value f2 (48,48,48) at R0/C0; "
     "s4: frame 1, value f4 (255,255,255,102) at C0/C0*"},
    {"spiChoice",
     "s0: frame 1, label '$1' f2 (48,48,48) at R22/C0, back BUTTONSTANDARDRECTNORMAL at C0/C0, content ICON_16_005_01NORMAL at L12/C0; "
     "s1: content ICON_16_005_01NORMAL at L12/C0, back BUTTONSTANDARDRECTNORMAL at C0/C0; "
     "s2: frame 1, label '$1' f2 (255,255,255) at R22/C0, back BUTTONSTANDARDRECTPRESSED at C0/C0, content ICON_16_005_01PRESSED at L12/C0; "
     "s3: back BUTTONSTANDARDRECTNORMAL at C0/C0*; "
     "s6: frame 1, label '$1' f2 (255,255,255) at R22/C0, back BUTTONSTANDARDRECTPRESSED at C0/C0, content ICON_16_005_01PRESSED at L12/C0"},
    {"groove", "s0: frame 1, back SMALLSLIDERHORIZONTALGROOVEALTERNATE1 at C0/C0"},
    {"valueBar", "s0: frame 2; s2: frame 2, fill (255,255,255), line (255,255,255); s4: frame 2, fill (255,255,255)"},
    {"defaultBar", "s0: frame 1; s2: frame 1; s4: frame 1"},
    {"defaultMarker", "s0: frame 1, back SMALLSLIDERDEFAULTVALUENORMAL at C0/C0"},
    {"handle", "s0: frame 1, back SMALLSLIDERHANDLENORMAL at C0/C0"},
    {"touchBar", "s0: frame 1; s2: frame 1"},
    // The full pages.
    {"pagePanel", "s0: frame 1, back $1 at R0/C0"},
    // The handle-key bar: $1 the button's bitmap without NORMAL or PRESSED; an icon and its
    // vertical offset.
    {"keyButton", "s0: frame 1, back $1NORMAL at C0/C0; s2: frame 1, back $1PRESSED at C0/C0"},
    {"functionIcon", "s0: frame 1, back $1 at C0/C$2"},
    // The function pages: $1 the code's icon without NORMAL or PRESSED.
    {"function",
     "s0: frame 1, back BUTTONSTANDARDSQUARENORMAL at C0/C0, content $1NORMAL at C0/C0; "
     "s1: back BUTTONSTANDARDSQUAREDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONSTANDARDSQUAREPRESSED at C0/C0, content $1PRESSED at C0/C0"},
    {"functionClose",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    {"triggerButton", "s0: frame 4; s2: frame 6"},
    {"closeButton",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at R2/T2; s2: frame 1, back BUTTONPANELCLOSEPRESSED at R2/T2; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    // $1 the icon, $2 its horizontal offset.
    {"breadcrumb", "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content $1 at C$2/C0"},
    {"rectValue",
     "s0: frame 1, back BUTTONSTANDARDRECTNORMAL at C0/C0; s1: back BUTTONSTANDARDRECTNORMAL at C0/C0; "
     "s2: frame 1, back BUTTONSTANDARDRECTSELECTED at C0/C0; s3: back BUTTONSTANDARDRECTNORMAL at C0/C0*; "
     "s6: frame 1, back BUTTONSTANDARDRECTPRESSED at C0/C0"},
    {"centredValue",
     "s0: frame 1, value f2 (48,48,48) at C0/C0; s2: frame 1, value f2 (48,48,48) at C0/C0; "
     "s4: frame 1, value f4 (255,255,255,102) at C0/C0*"},
    // The profile list: $1 the row number.
    {"profileRow",
     "s0: frame 1, label '$1' f1 (0,0,0,51) at L8/C0, back BUTTONPANELPROFILEOVERVIEWDIMMED at C0/C0; "
     "s2: frame 1, label '$1' f1 (0,0,0,51) at L8/C0, back BUTTONPANELPROFILEOVERVIEWSELECTED at C0/C0"},
    {"editIcon", "s0: frame 1, back ICONPANELPROFILEOVERVIEWSELECTED at C0/C2; s2: frame 1, back ICONISELECTED at C0/C0"},
    {"selectIcon", "s0: frame 1, back ICONPANELPROFILEOVERVIEWNORMAL at C0/C1; s2: frame 1, back ICONINORMAL at C0/C0"},
    {"profileName", "s0: frame 1, value f1 (0,0,0,51) at L0/C0"},
    {"addProfile",
     "s0: frame 1, back BUTTONPANELPROFILESADDNORMAL at C0/C0; s1: back BUTTONPANELPROFILESADDDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONPANELPROFILESADDPRESSED at C0/C0; s3: back BUTTONPANELPROFILESADDDISABLED at C0/C0; "
     "s6: frame 1, back BUTTONPANELPROFILESADDPRESSED at C0/C0"},
    // The profile editing card: $1 the value text's place.
    {"profileCrumb",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMBPROFILENORMAL at C-3/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0"},
    {"profileSettings", "s0: frame 1, back PANELPROFILENORMAL at C3/C0"},
    {"cardValue",
     "s0: frame 1, value f2 (61,61,61) at $1/C0; s2: frame 1, value f2 (61,61,61) at $1/C0; "
     "s4: frame 1, value f4 (255,255,255,102) at C0/C0*"},
    {"saveUnavailable", "s0: frame 1, back BUTTONPANELPROFILESCONFIRMATIONDISABLED at C0/C0"},
    {"saveProfile",
     "s0: frame 1, back BUTTONPANELPROFILESCONFIRMATIONNORMAL at C0/C0; s1: back BUTTONPANELPROFILESCONFIRMATIONDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONPANELPROFILESCONFIRMATIONPRESSED at C0/C0"},
    {"nameButton", "s0: frame 1; s2: frame 1"},
    {"nameStrip", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOWPROFILE at L0/C0"},
    {"whiteValue", "s0: frame 1, value f1 (255,255,255) at L0/C0"},
    {"deleteProfile",
     "s0: frame 1, back BUTTONPANELPROFILESDELETENORMAL at C0/C0; s1: back BUTTONPANELPROFILESDELETEDISABLED at C0/C0; "
     "s2: frame 1, back BUTTONPANELPROFILESDELETEPRESSED at C0/C0; s3: back BUTTONPANELPROFILESDELETEDISABLED at C0/C0"},
    // The filter-set page.
    {"setting",
     "s0: frame 4, label '$1' f1 (255,255,255) at C0/C0; "
     "s2: frame 6, fill (0,0,0) alpha 178, label '$1' f1 (255,255,255) at C0/C0"},
    {"labelCrumb", "s0: frame 1, label '$1' f1 (255,255,255) at L8/C0, back BUTTONPANELBREADCRUMBFIRST at C0/C0"},
    {"heading", "s0: frame 1, label '$1' f2 (255,255,255) at L0/C0"},
    {"tensionBar", "s0: frame 2; s2: frame 2, fill (255,255,255), line (255,255,255)"},
    {"debugBox", "s0: frame 7, fill (192,192,192), line (128,128,128), value f4 (0,0,0) at C0/C0"},
    {"observableList", "s0: frame 7, line (128,128,128)"},
    {"observable", "s0: frame 1, value f4 (0,0,0) at L2/C0*; s2: frame 1, value f4 (0,0,0) at L2/C0*"},
    {"debugRow", "s0: frame 7, line (128,128,128), label '$1' f4 (0,0,0) at L2/C0*, value f4 (0,0,0) at L10/C0*"},
    {"darkGroove", "s0: frame 7, fill (0,0,0) alpha 204"},
    {"leftValue", "s0: frame 1, value f2 (255,255,255,102) at L0/C0"},
    {"leftLabel", "s0: frame 1, label '$1' f2 (255,255,255,102) at L0/C0"},
    {"lengthButton",
     "s0: frame 1, value f2 (48,48,48) at C0/C0, back BUTTONSTANDARDRECTNORMAL at C0/C0; "
     "s2: frame 1, value f2 (48,48,48) at C0/C0, back BUTTONSTANDARDRECTNORMAL at C0/C0; "
     "s6: frame 1, value f2 (255,255,255) at C0/C0, back BUTTONSTANDARDRECTPRESSED at C0/C0"},
};

// Root, screen deck, sewing card, dialog deck, sewing area, page deck, sewing page, and on it
// the right-hand deck with the mode deck (the mode pages follow as its cards).
constexpr Node kKmtFrame[] = {
    {0, "root", "panel", 0, 0, 480, 272, "model=wallpaper status look=root"},
    {1, "screenDeck", "deck", 0, 0, 480, 272, "model=active look=plain"},
    {2, "sewingCard", "panel", 0, 0, 480, 272, "status look=plain"},
    {3, "dialogDeck", "deck", 0, 0, 480, 272, "look=plain"},
    {4, "sewingArea", "panel", 0, 0, 480, 272, "status look=plain"},
    {5, "pageDeck", "deck", 0, 0, 480, 272, "model=faderModel look=plain"},
    {6, "sewingPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {7, "rightDeck", "deck", 180, 0, 300, 272,
     "model=faderModel look=plain show=exitFader(deck(pageDeck), fader(1, 300, 0, 1, 400, 2)) show=fader(0, 300, 0, 1, 400, 2)"},
    {8, "rightPanel", "panel", 0, 0, 300, 272, "status look=plain"},
    {9, "modeDeck", "deck", 0, 0, 300, 272, "model=kmtMode look=plain"},
};

// The left column of the sewing page.
constexpr Node kColumn[] = {
    {0, "column", "panel", 65, 0, 109, 272, "status look=plain"},
    {1, "stitchStrip", "panel", 54, 128, 3, 140, "model=realStitch look=plain"},
    {1, "", "panel", 22, 70, 90, 70, "look=foot"},
    {1, "w5210", "valueButton", -1, 5, 54, 54, "model=param(260) help=w5210 look=needleStop"},
    {1, "", "panel", 50, 104, 10, 10, "look=marker"},
    {1, "footArea", "valueButton", 0, 67, 109, 74, "model=param(54) look=footArea"},
};

// The common left bar, one copy on each full page; each copy makes its own derived models.
constexpr Node kLeftBar[] = {
    {0, "", "panel", 0, 0, 65, 272, "status look=plain"},
    {1, "", "panel", 0, 0, 65, 272, "status look=barBackground"},
    {2, "", "button", 0, 0, 58, 55, "help=w5207 look=tensionButton nav=pageDeck:1"},
    {3, "", "deck", 1, 20, 50, 30, "model=modifiedPercentage(param(14), 0) mode=3 look=plain"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE10)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE09)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE08)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE07)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE06)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE05)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE04)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE03)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE02)"},
    {4, "", "panel", 0, 0, 50, 30, "look=icon(ICONSTATUSBARTHREADTENSIONALTERNATE01)"},
    {3, "", "deck", 7, 6, 36, 19, "model=selected(profileParam(14), 0) look=plain"},
    {4, "", "panel", 0, 0, 36, 19, "model=param(14) look=tensionGrey"},
    {4, "", "panel", 0, 0, 36, 19, "model=param(14) look=tensionYellow"},
    {2, "", "button", 0, 163, 58, 55, "help=w5276 look=bobbinButton click=select(param(181), 1) nav=pageDeck:2"},
    {3, "", "deck", 0, 0, 58, 55, "model=param(181) look=plain"},
    {4, "", "panel", 0, 0, 58, 55, "status look=plain"},
    {5, "", "deck", 20, 0, 38, 53, "model=param(337) mode=3 look=plain"},
    {6, "", "panel", 0, 0, 38, 53, "status look=plain"},
    {7, "", "deck", -7, 13, 38, 29, "autoCycle=15 look=plain"},
    {8, "", "panel", 0, 0, 38, 29, "look=plain"},
    {8, "", "panel", 0, 0, 38, 29, "look=blinkBobbin"},
    {6, "", "panel", 0, 0, 38, 53, "look=plain"},
    {6, "", "panel", 0, 0, 38, 53, "look=plain"},
    {6, "", "panel", 0, 0, 38, 53, "look=plain"},
    {4, "", "panel", 0, 0, 58, 55, "look=winding"},
    {2, "", "valueButton", 0, 54, 58, 55, "model=param(54) help=w5208 look=footButton"},
    {2, "", "button", 0, 108, 58, 55, "help=w5209 look=profileButton click=select(local(profilePage), 0) nav=pageDeck:3"},
    {3, "", "panel", 18, 5, 24, 19, "model=incremented(profile, 1) look=profileLabel"},
    {2, "", "panel", 0, 216, 58, 55, "status look=statusTile"},
    {3, "", "deck", 2, 3, 50, 50, "model=kmtMode mode=2 look=plain"},
    {4, "", "panel", 0, 0, 50, 50, "look=icon(ICON_02_010_01) card=3"},
    {4, "", "panel", 0, 0, 50, 50, "status look=plain card=0"},
    {5, "", "deck", 0, 0, 50, 50, "model=driveRunning look=plain"},
    {6, "", "panel", 0, 0, 50, 50, "look=icon(ICON_02_010_02)"},
    {6, "", "panel", 0, 0, 50, 50, "status look=plain"},
    {7, "", "deck", 0, 0, 50, 50, "model=fabricTooFast look=plain"},
    {8, "", "panel", 0, 0, 50, 50, "look=icon(ICON_02_010_04)"},
    {8, "", "panel", 0, 0, 50, 50, "look=icon(ICON_02_010_03)"},
    {3, "", "button", 0, 0, 58, 55, "model=debugVisible look=debug nav=pageDeck:4"},
};

// The full pages 1 to 4 of the page deck: the page with its bar, its content, and the return
// button over the bar's tile that opened it.
constexpr Node kTensionPage[] = {{0, "tensionPage", "panel", 0, 0, 480, 272, "status look=plain"}};
// Starts at the same corner as the bar's tension button and carries the same help topic, but is 64
// wide instead of 58, so it covers that button completely. Moving the tile in kLeftBar means
// moving this button with it.
constexpr Node kTensionReturn[] = {{0, "tensionReturn", "button", 0, 0, 64, 55, "help=w5207 look=pageReturn nav=pageDeck:0"}};
// Card 2 of the page deck, reached in two ways: by the bobbin button of the bar and by the show
// action of bobbinTriggerButton. Both hold the number 2, so a change in the page order has to
// reach both.
constexpr Node kBobbinPage[] = {{0, "bobbinPage", "panel", 0, 0, 480, 272, "status look=plain"}};
// Only navigates back. The bar's button at the same place also sets param(181) to 1 on the way in,
// and this button does not undo that.
constexpr Node kBobbinReturn[] = {{0, "bobbinReturn", "button", 0, 163, 64, 55, "help=w5276 look=pageReturn nav=pageDeck:0"}};
// Card 3, the one page that gets an additional segment, the editing card, after its content. The
// bar's button sets local(profilePage) to 0 before it comes here.
constexpr Node kProfilePage[] = {{0, "profilePage", "panel", 0, 0, 480, 272, "status look=plain"}};
constexpr Node kProfileReturn[] = {{0, "profileReturn", "button", 0, 108, 64, 55, "help=w5209 look=pageReturn nav=pageDeck:0"}};
// Card 4, opened from the status tile at the foot of the bar, by the button whose model is
// debugVisible.
constexpr Node kFilterPage[] = {{0, "filterPage", "panel", 0, 0, 480, 272, "status look=plain"}};
// Has no help topic, like the bar's button beneath it. It starts at y 215, one pixel above the
// tile at 216, and reaches down to 270.
constexpr Node kFilterReturn[] = {{0, "filterReturn", "button", 0, 215, 64, 55, "look=pageReturn nav=pageDeck:0"}};

// Off screen after the page deck: while the bobbin is empty with the lower-thread monitor on, its
// first card shows and the button's show action opens the bobbin page.
constexpr Node kBobbinTrigger[] = {
    {0, "bobbinTrigger", "deck", 500, 0, 20, 20, "status model=emptyBobbin(param(337), param(89)) mode=2 look=plain"},
    {1, "", "panel", 0, 0, 20, 20, "status look=plain card=-1"},
    {2, "bobbinTriggerButton", "button", 0, 0, 20, 20, "look=triggerButton show=select(deck(pageDeck), 2) nav=pageDeck:2"},
    {1, "", "panel", 0, 0, 20, 20, "look=plain card=0"},
};

// Over the dialog deck: while the stitch regulator reports fabric moving too fast, with the
// too-fast beep set and the audio on, a still picture for 5 ticks, then blinking every 4; the
// empty card lets touches through to the pages below.
constexpr Node kTooFastOverlay[] = {
    {0, "tooFast", "deck", 0, 0, 480, 272, "status model=product(fabricTooFast, product(param(101), param(84))) look=plain"},
    {1, "tooFast.empty", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "tooFast.warning", "panel", 0, 0, 480, 272, "status absorb look=plain"},
    {2, "tooFast.steps", "deck", 0, 0, 480, 272,
     "status autoAdvance=5 look=plain show=select(deck(tooFast.steps), 0)"},
    {3, "tooFast.still", "panel", 0, 0, 480, 272, "look=icon(PANELMAINMENUKMTTOOFASTFLASHING2)"},
    {3, "tooFast.blink", "panel", 0, 0, 480, 272, "status look=plain"},
    {4, "tooFast.flashing", "deck", 0, 0, 480, 272, "status autoCycle=4 look=plain"},
    {5, "tooFast.off", "panel", 0, 0, 480, 272, "look=plain"},
    {5, "tooFast.on", "panel", 0, 0, 480, 272, "look=icon(PANELMAINMENUKMTTOOFASTFLASHING)"},
};

// The sewing card's neighbour in the screen deck. While this card is up the sewing card is not
// shown, so the route for virtual function 46 in kKmtWiring, which is tied to the sewing card, is
// off as well.
constexpr Node kBusyCard[] = {{0, "busyCard", "panel", 0, 0, 480, 272, "look=busy"}};

// While the sewing card is shown, virtual function 46: one press stops the run control and asks
// for the setup's home, two within 350 ms send function 39.
constexpr const char* kKmtWiring[] = {
    "vfRoute(sewingCard, 46, doublePress(stopUSC(sewMode(3, 160)), "
    "sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
};

// Lists the tables in tree order, parents before children. The second value of a segment is added
// to the depths of its nodes, and a node belongs to the nearest earlier node one level up. For
// example, the tabs of a mode page have depth 1 and its offset is 10, so they land at 11, under
// the page panel at 10, which lies under modeDeck at 9. The result has 29 segments: 8 up to the
// sewing page's bar, 17 from the loop and 4 after it.
std::vector<Segment> kmtSegments()
{
    // Has to come first: it holds the root and the chain of single parents, depths 0 to 9, from
    // which the later segments hang. It ends with modeDeck, the deck still open for the mode
    // pages.
    std::vector<Segment> segments{{kKmtFrame, 0}};
    // Offset 10 makes each page a card of modeDeck. The deck follows kmtMode and the tabs select 0
    // to 3 in it, so the pages must be added in ascending order, with nothing between them at this
    // depth.
    for (int mode = 0; mode < 4; ++mode) segments.push_back({kmtModePage(mode), 10});
    // Offset 9 leaves the mode deck and goes back to rightPanel. The key bar is thus the deck's
    // sibling: it stays when the mode page changes, yet slides in and out with the right-hand
    // deck.
    segments.push_back({kmtKeyBar(), 9});
    // Offset 7 goes back to sewingPage, outside rightDeck, so the column does not take part in
    // that deck's slide. It covers x 65 to 174, between the 65 pixel bar and the deck's start at
    // 180.
    segments.push_back({kColumn, 7});
    // The same table is used again for each page in the loop below, five times in all. That works
    // without clashing ids because every node in it has an empty id; a name given to one of them
    // would appear five times in the tree.
    segments.push_back({kLeftBar, 7});
    // The row order is the card order: row 0 becomes card 1. It has to match the nav=pageDeck:1 to
    // pageDeck:4 targets in kLeftBar. The array is local, but it holds only spans over tables at
    // namespace scope, so the nodes outlive this call.
    const std::span<const Node> pages[][2] = {
        {kTensionPage, kTensionReturn}, {kBobbinPage, kBobbinReturn}, {kProfilePage, kProfileReturn}, {kFilterPage, kFilterReturn}};
    // Counts from 1 because sewingPage, already in kKmtFrame, is card 0 of the page deck. The
    // table index is one less, so card 3 takes pages[2], the profile page.
    for (std::size_t card = 1; card <= std::size(pages); ++card) {
        // Offset 6 closes the page before it and opens a new card directly under pageDeck, which
        // has depth 5. The segments at 7 that follow become this page's children.
        segments.push_back({pages[card - 1][0], 6});
        // Has to precede the return button, which is laid over one of the bar's tiles and must end
        // up on top of it.
        segments.push_back({kLeftBar, 7});
        // Takes the card number, not the table index. The content's depths are counted from the
        // page's depth plus one, hence 7 here, the same level as the bar.
        segments.push_back({kmtPageContent(int(card)), 7});
        // Must follow the profile content directly. At offset 9 it becomes a child of the last
        // node at depth 8, which has to be the profile page's deck; a segment at 7 in between
        // would close that deck, and the card would lose its parent.
        if (card == 3) segments.push_back({kmtProfileCard(), 9});
        // Comes last in its page, so that it lies above both the bar and the content.
        segments.push_back({pages[card - 1][1], 7});
    }
    // Offset 5 puts the trigger beside pageDeck in the sewing area and not inside a page, so it
    // can switch the deck to the bobbin page whichever page is up. At x 500 it lies beyond the 480
    // pixel screen and is never seen.
    segments.push_back({kBobbinTrigger, 5});
    // Offset 4 makes the function pages siblings of sewingArea, which is card 0 of dialogDeck, so
    // they become its cards 1 to 5. Another segment at this depth ahead of them would shift those
    // numbers.
    segments.push_back({kmtFunctionPages(), 4});
    // Offset 3 sets the overlay beside dialogDeck, inside the sewing card. Coming after the deck,
    // it covers the sewing area and the function pages alike.
    segments.push_back({kTooFastOverlay, 3});
    // Offset 2 leaves the sewing card and adds the second card of screenDeck. Anything meant for
    // the sewing card has to be added before this.
    segments.push_back({kBusyCard, 2});
    return segments;
}

}  // namespace

// Builds the description on the first call and returns the same object on each later one. The
// initialisation of local statics is guarded by the language, so simultaneous first calls still
// build it once.
const Description& kmtScreen()
{
    // Static like the description and declared before it, so the list exists when the description
    // is built and is destroyed only after it.
    static const std::vector<Segment> segments = kmtSegments();
    // The name, the tree, the looks, the wiring and the vocabulary, in that order. The vocabulary
    // is passed by address, so the object behind kmtWords() has to live as long as this
    // description. It supplies the window's own words used in the strings, such as kmtMode,
    // profileParam and vfRoute.
    static const Description description{"kmt", segments, kKmtLooks, kKmtWiring, &kmtWords()};
    return description;
}

// Nothing refers to this object by name; it exists for what its constructor does during static
// initialisation. It receives the address of kmtScreen and not its result, so this line does not
// itself build the screen.
const CDescriptionRegistration kKmtRegistration(&kmtScreen);

}  // namespace UICZorva::screens
