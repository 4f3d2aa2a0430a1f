/*
 * Builds the node rows of four full pages at run time, because many attributes are put together
 * from numbers and names. kmtPageContent picks the builder for a card, and madeRows turns that
 * builder into a span of nodes. Each builder first adds the sliding content panel at depth 0
 * through addPageContent and then its children at greater depths, so the order of the add calls is
 * the shape of the tree. The pages share the deck pageDeck, whose card 0 their close buttons
 * return to.
 */
#include "ui/UICZorva/screens/KmtScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// The content panel of a full page: slides in from 416 pixels to the right each time it shows
// and registers its slide-out with the page deck; extra are further attributes.
void addPageContent(CScreenRows& rows, const char* id, const char* picture, int duration, const std::string& extra = "")
{
    // With 400 the entry becomes fader(0, 416, 0, 1, 400, 2), and the exit uses the same time.
    // extra is appended directly after a closing bracket, so it must begin with a space, as the
    // bobbin page's does.
    const std::string ms = std::to_string(duration);
    rows.add(0, id, "panel", 55, 0, 425, 272,
             std::string("status look=pagePanel(") + picture + ") show=fader(0, 416, 0, 1, " + ms + ", 2) " +
                 "show=exitFader(deck(pageDeck), fader(1, 416, 0, 1, " + ms + ", 2))" + extra);
}

// The thread-tension page's content, then its return button over the bar's tension button.
void makeTensionPage(CScreenRows& rows)
{
    addPageContent(rows, "tension.content", "PANELSTATUSBARPOSITION01", 400);
    rows.add(1, "tension.inner", "deck", 0, 0, 425, 272, "status look=plain");
    rows.add(2, "tension.card", "panel", 0, 0, 425, 272, "status look=plain");
    // The debug rows below hang under this panel, so they depend on debugVisible together and need
    // no condition of their own.
    rows.add(3, "tension.debug", "panel", 215, 180, 210, 90, "status model=debugVisible look=debugBox");
    rows.add(4, "tension.observables", "list", 5, 4, 200, 26, "status model=observables('TTA-Pos') look=observableList");
    rows.add(5, "", "button", 0, 0, 238, 30, "style=self look=observable");
    rows.add(4, "tension.adjustment", "panel", 5, 60, 200, 26, "model=param(257) look=debugRow('Service Offset:')");
    rows.add(4, "tension.actuator", "panel", 5, 32, 200, 26,
             "model=numericText(param(300), '%.4f', 0.0001) look=debugRow('QELTTension:')");
    rows.add(3, "tension.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0");
    rows.add(3, "tension.scale", "panel", 91, 45, 140, 220, "status look=icon(PANELTHREADTENSIONMATRIXUNIT01)");
    // This bar is only 3 pixels wide and shows the value; touches are taken by the wider strip
    // further down.
    rows.add(4, "tension.bar", "barGraph", 83, 29, 3, 162, "model=profileParam(14) look=tensionBar marker=1");
    rows.add(4, "tension.presetBar", "barGraph", 89, 29, 4, 162, "model=profileParam(14) look=touchBar showDefault marker=2");
    rows.add(4, "tension.presetMarker", "panel", 70, 139, 30, 30, "kitid=2 look=defaultMarker");
    rows.add(4, "tension.handle", "panel", 54, 53, 60, 60, "kitid=1 look=handle");
    // Added after the bars and the handle and 80 pixels wide, it covers them as the touch area. It
    // reaches one pixel beyond the 162-pixel bar at the top and at the bottom, so both ends can be
    // reached.
    rows.add(4, "tension.strip", "barGraph", 37, 28, 80, 164, "model=snapped(param(14), 0.025) look=touchBar interactive alternate");
    rows.add(3, "tension.title", "panel", 12, 8, 53, 30, "look=breadcrumb(ICONSTATUSBARTHREADTENSIONALTERNATE07, 0)");
    // The step equals the snapping grid, so one press moves one grid place: 0.5 becomes 0.475.
    // Changing one of the two numbers means changing both, here and at the plus button.
    rows.add(3, "w5274", "valueButton", 222, 97, 62, 54,
             "model=snapped(param(14), 0.025) help=w5274 look=step(MINUS) step=-0.025 repeat=1 nowrap");
    rows.add(3, "tension.reset", "valueButton", 222, 49, 118, 54,
             "status model=snapped(profileParam(14), 0.025) help=w5233 look=rectValue reset");
    // At depth 4 this text belongs to the reset button just above it; a depth-3 row put between
    // them would take it over.
    rows.add(4, "tension.text", "panel", 30, 9, 59, 35, "model=param(14) look=centredValue");
    rows.add(3, "w5273", "valueButton", 278, 97, 62, 54,
             "model=snapped(param(14), 0.025) help=w5273 look=step(PLUS) step=0.025 repeat=1 nowrap");
}

// The bobbin page's content.
void makeBobbinPage(CScreenRows& rows)
{
    // The save message is tied to hiding, so slider moves and button presses on this page are
    // saved together when it goes, whichever way it is left.
    addPageContent(rows, "bobbin.content", "PANELSTATUSBARPOSITION04", 500, " hide=sendMsg(CMsgPARSaveParameterSettings, '')");
    rows.add(1, "bobbin.title", "panel", 12, 8, 53, 30, "look=breadcrumb(ICONBREADCRUMBBOBBINNORMAL, -2)");
    rows.add(1, "bobbin.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0");
    rows.add(1, "bobbin.picture", "deck", 44, 174, 80, 80, "status model=param(337) mode=3 look=plain");
    // Counts down so that card 0 is LTO_5 and card 5 is LTO_0; the row order is the card order.
    for (int level = 5; level >= 0; --level) {
        rows.add(2, "", "panel", 0, 0, 80, 80, "look=icon(LTO_" + std::to_string(level) + ")");
    }
    // One press sets the fill level to 100, the value for a freshly filled bobbin; the slider
    // below covers other levels.
    rows.add(1, "w5288", "button", 25, 118, 118, 54,
             "status model=param(337) help=w5288 look=rectValue click=select(param(337), 100)");
    rows.add(2, "bobbin.percentage", "panel", 30, 10, 59, 35, "model=numericText(param(337), '%.0f %%', 1) look=centredValue");
    rows.add(1, "bobbin.slider", "panel", 153, 122, 262, 46, "status look=plain");
    rows.add(2, "", "panel", 12, 20, 226, 7, "look=darkGroove");
    rows.add(2, "bobbin.bar", "barGraph", 15, 21, 221, 4, "model=param(337) look=valueBar marker=1");
    rows.add(2, "bobbin.handle", "panel", 19, 1, 43, 44, "kitid=1 look=handle");
    // Lies over the 4-pixel bar as a 46-pixel-high touch area and extends 3 pixels past it on both
    // sides.
    rows.add(2, "bobbin.touch", "barGraph", 12, 0, 227, 46, "model=param(337) look=touchBar interactive alternate");
    rows.add(1, "bobbin.yards", "panel", 165, 188, 223, 40,
             "model=numericText(param(647), '%.0f Yards left on Bobbin', 1) look=leftValue");
    rows.add(1, "w5287", "button", 25, 61, 118, 54,
             "release model=param(648) help=w5287 look=lengthButton click=editParameter(648, 6)");
    rows.add(1, "", "panel", 165, 69, 223, 40, "look=leftLabel('Yards on full Bobbin')");
}

// A setting of the filter-set page: stores parameter 668 at once.
void addFilterSetting(CScreenRows& rows, const char* id, const char* label, int value, int y)
{
    // The fixed value is what the button stores: Hard 0, Medium 1, Soft 2. The callers place the
    // buttons 48 pixels apart, which leaves 8 between them at this height of 40.
    rows.add(1, id, "valueButton", 61, y, 132, 40,
             "model=param(668) fixed=" + std::to_string(value) + " look=setting('" + label +
                 "') click=sendMsg(CMsgPARSaveParameterSettings, '')");
}

// The filter-set page's content.
void makeFilterPage(CScreenRows& rows)
{
    addPageContent(rows, "filter.content", "PANELSTATUSBARPOSITION05", 400);
    rows.add(1, "filter.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0");
    rows.add(1, "filter.title", "panel", 12, 8, 53, 30, "look=labelCrumb('KMT')");
    addFilterSetting(rows, "filter.hard", "Hard", 0, 99);
    rows.add(1, "filter.heading", "panel", 62, 54, 285, 40, "look=heading('Set KMT Filter')");
    addFilterSetting(rows, "filter.medium", "Medium", 1, 147);
    addFilterSetting(rows, "filter.soft", "Soft", 2, 195);
}

// Row 1 to 5 of the profile list (a list template, bound to its profile's entry model by the
// list): the state icons (edit while its live settings differ, else select; both open the
// editing card), then the name.
void addProfileRow(CScreenRows& rows, int row)
{
    const std::string n = std::to_string(row);
    // Ids and looks count rows from 1, but the profile model counts entries from 0, so row 1
    // selects and names entry 0.
    const std::string index = std::to_string(row - 1);
    // Row 5 starts at 172 and ends at 215, exactly the list's height; another row height needs a
    // new list height too.
    rows.add(5, "profile.row" + n, "button", 0, 43 * (row - 1), 338, 43, "status look=profileRow(" + n + ") nav=pageDeck:0");
    rows.add(6, "profile.state" + n, "deck", 288, 0, 50, 40, "status mode=2 look=plain");
    rows.add(7, "", "panel", 0, 0, 50, 40, "status look=plain card=2");
    rows.add(8, "profile.edit" + n, "button", 0, 0, 50, 40, "look=editIcon nav=profile.deck:1");
    rows.add(7, "", "panel", 0, 0, 50, 40, "status look=plain card=0");
    // Selects the entry before opening the card, while the edit icon above only opens it.
    rows.add(8, "profile.select" + n, "button", 0, 0, 50, 40,
             "look=selectIcon click=select(profile, " + index + ") nav=profile.deck:1");
    rows.add(6, "profile.name" + n, "panel", 22, 0, 263, 43, "model=profileName(" + index + ") look=profileName");
}

// The profile page's content: the profile deck on the page's own model, its list card.
void makeProfilePage(CScreenRows& rows)
{
    addPageContent(rows, "profile.content", "PANELSTATUSBARPOSITION03", 400);
    // A model of its own lets this deck change cards while pageDeck stays on the profile page.
    rows.add(1, "profile.deck", "deck", 0, 0, 425, 272, "status model=local(profilePage) look=plain");
    rows.add(2, "profile.listCard", "panel", 0, 0, 425, 272, "status look=plain");
    rows.add(3, "profile.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0");
    rows.add(3, "profile.title", "panel", 12, 8, 53, 30, "look=breadcrumb(ICONBREADCRUMBPROFILENORMAL, -3)");
    rows.add(3, "profile.frame", "panel", 18, 47, 395, 215, "status look=plain");
    rows.add(4, "profile.list", "list", 27, 0, 347, 215, "status model=profile scroll=5 look=plain show=fader(0, -390, 0, 1, 400, 2)");
    // The rows start at depth 5 and so must directly follow the list at depth 4; their number
    // matches its scroll=5.
    for (int row = 1; row <= 5; ++row) addProfileRow(rows, row);
    rows.add(3, "w5271", "button", 327, 3, 54, 39,
             "release enable=profileActionEnabled(0) help=w5271 look=addProfile click=newProfile nav=profile.deck:1");
}

}  // namespace

// The span does not own its nodes. A card number outside 1 to 4, including 0, gives an empty span.
std::span<const Node> kmtPageContent(int card)
{
    switch (card) {
    case 1: return madeRows<&makeTensionPage>();
    case 2: return madeRows<&makeBobbinPage>();
    case 3: return madeRows<&makeProfilePage>();
    case 4: return madeRows<&makeFilterPage>();
    default: return {};
    }
}

}  // namespace UICZorva::screens
