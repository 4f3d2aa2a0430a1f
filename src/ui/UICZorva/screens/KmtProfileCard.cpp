#include "ui/UICZorva/screens/KmtScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// A setting row of the editing card. The steps and the reset go through their models; the
// text shows the profile's setting.
struct CCardRow {
    const char* id;
    int y;
    const char* stepModel;
    const char* resetModel;
    const char* textModel;
    const char* minusHelp;
    const char* plusHelp;
    const char* step;
    const char* resetLook;
    int textX;
    const char* textLook;
};

// Minus, the reset button holding the value text, plus.
void addCardRow(CScreenRows& rows, const CCardRow& row)
{
    const std::string id = row.id;
    const std::string stepModel = row.stepModel;
    rows.add(3, id + ".minus", "valueButton", 46, row.y, 62, 54,
             "model=" + stepModel + " help=" + row.minusHelp + " look=step(MINUS) step=-" + row.step + " repeat=1 nowrap");
    rows.add(3, id + ".reset", "valueButton", 105, row.y, 118, 54,
             std::string("status model=") + row.resetModel + " help=w5233 look=" + row.resetLook + " reset");
    rows.add(4, id + ".text", "panel", row.textX, 9, 59, 35, std::string("model=") + row.textModel + " look=" + row.textLook);
    rows.add(3, id + ".plus", "valueButton", 219, row.y, 62, 54,
             "model=" + stepModel + " help=" + row.plusHelp + " look=step(PLUS) step=" + row.step + " repeat=1 nowrap");
}

constexpr CCardRow kCardRows[] = {
    {"card.tension", -1, "snapped(param(14), 0.025)", "snapped(profileParam(14), 0.025)", "param(14)", "w5274", "w5273", "0.025",
     "rectValue", 30, "cardValue(C0)"},
    {"card.spi", 56, "profileParam(646)", "profileParam(646)", "profileParam(646)", "w5216", "w5215", "1", "reset(ICON_16_005_01, 12)",
     41, "cardValue(R0)"},
    {"card.idle", 106, "profileParam(641)", "profileParam(641)", "profileParam(641)", "w5219", "w5218", "10",
     "reset(ICON_16_006_01, 10)", 41, "cardValue(R0)"},
    {"card.limit", 163, "profileParam(307)", "profileParam(307)", "profileParam(307)", "w5219", "w5218", "10",
     "reset(ICON_16_006_01, 10)", 41, "cardValue(R0)"},
};

// The profile editing card, card 1 of the profile deck: the current profile's four settings,
// live, each with a reset to the stored value; its name; save (only while something differs)
// and delete, both back to the list. Profile 0 is never saved, named or deleted here.
void makeProfileCard(CScreenRows& rows)
{
    rows.add(0, "card", "panel", 0, 0, 425, 272, "status look=plain");
    rows.add(1, "card.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0");
    rows.add(1, "card.crumb", "button", 12, 8, 53, 30, "look=profileCrumb nav=profile.deck:0");
    rows.add(1, "card.frame", "panel", 18, 46, 395, 215, "status look=plain");
    rows.add(2, "card.settings", "panel", 0, 0, 395, 215, "status look=profileSettings show=fader(0, 390, 0, 1, 400, 2)");
    for (const CCardRow& row : kCardRows) addCardRow(rows, row);
    rows.add(3, "card.saveDeck", "deck", 318, 166, 75, 48, "status model=selected(profile, 0) look=plain");
    rows.add(4, "card.saveUnavailable", "panel", 0, 0, 75, 48, "help=w5269 look=saveUnavailable");
    rows.add(4, "", "panel", 0, 0, 75, 48, "status look=plain");
    rows.add(5, "w5269", "button", 0, 0, 75, 48,
             "release enable=profileActionEnabled(2) help=w5269 look=saveProfile click=saveProfile(-1) nav=profile.deck:0");
    rows.add(1, "w5284", "button", 61, 5, 248, 36,
             "status release enable=profileActionEnabled(2) help=w5284 look=nameButton click=changeParam(665)");
    rows.add(2, "card.nameStrip", "panel", 0, 0, 248, 36, "status look=nameStrip show=fader(0, -100, 0, 1, 500, 2)");
    rows.add(3, "card.number", "panel", 17, 9, 24, 19, "model=incremented(profile, 1) look=whiteValue");
    rows.add(3, "card.name", "panel", 33, 9, 194, 19, "model=param(665) look=whiteValue");
    rows.add(1, "w5272", "button", 327, 3, 54, 39,
             "release enable=profileActionEnabled(1) help=w5272 look=deleteProfile click=deleteProfile(-1) nav=profile.deck:0");
}

}  // namespace

std::span<const Node> kmtProfileCard()
{
    return madeRows<&makeProfileCard>();
}

}  // namespace UICZorva::screens
