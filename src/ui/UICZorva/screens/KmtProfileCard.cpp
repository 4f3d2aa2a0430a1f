#include "ui/UICZorva/screens/KmtScreen.h"

namespace UICZorva::screens {

namespace {

// A setting row of the editing card: minus, the reset button holding the value text, plus.
// The steps and the reset go through the given models; the text shows the profile's setting.
#define KMT_CARD_ROW(id, y, stepModel, resetModel, textModel, minusHelp, plusHelp, step, resetLook, textX, textLook) \
    {3, id ".minus", "valueButton", 46, y, 62, 54,                                                                   \
     "model=" stepModel " help=" minusHelp " look=step(MINUS) step=-" step " repeat=1 nowrap"},                     \
        {3, id ".reset", "valueButton", 105, y, 118, 54, "status model=" resetModel " help=w5233 look=" resetLook " reset"}, \
        {4, id ".text", "panel", textX, 9, 59, 35, "model=" textModel " look=" textLook},                             \
        {3, id ".plus", "valueButton", 219, y, 62, 54,                                                                \
         "model=" stepModel " help=" plusHelp " look=step(PLUS) step=" step " repeat=1 nowrap"}

// The profile editing card, card 1 of the profile deck: the current profile's four settings,
// live, each with a reset to the stored value; its name; save (only while something differs)
// and delete, both back to the list. Profile 0 is never saved, named or deleted here.
constexpr Node kProfileCard[] = {
    {0, "card", "panel", 0, 0, 425, 272, "status look=plain"},
    {1, "card.close", "button", 373, 0, 52, 52, "release look=closeButton nav=pageDeck:0"},
    {1, "card.crumb", "button", 12, 8, 53, 30, "look=profileCrumb nav=profile.deck:0"},
    {1, "card.frame", "panel", 18, 46, 395, 215, "status look=plain"},
    {2, "card.settings", "panel", 0, 0, 395, 215, "status look=profileSettings show=fader(0, 390, 0, 1, 400, 2)"},
    KMT_CARD_ROW("card.tension", -1, "snapped(param(14), 0.025)", "snapped(profileParam(14), 0.025)", "param(14)", "w5274",
                 "w5273", "0.025", "rectValue", 30, "cardValue(C0)"),
    KMT_CARD_ROW("card.spi", 56, "profileParam(646)", "profileParam(646)", "profileParam(646)", "w5216", "w5215", "1",
                 "reset(ICON_16_005_01, 12)", 41, "cardValue(R0)"),
    KMT_CARD_ROW("card.idle", 106, "profileParam(641)", "profileParam(641)", "profileParam(641)", "w5219", "w5218", "10",
                 "reset(ICON_16_006_01, 10)", 41, "cardValue(R0)"),
    KMT_CARD_ROW("card.limit", 163, "profileParam(307)", "profileParam(307)", "profileParam(307)", "w5219", "w5218", "10",
                 "reset(ICON_16_006_01, 10)", 41, "cardValue(R0)"),
    {3, "card.saveDeck", "deck", 318, 166, 75, 48, "status model=selected(profile, 0) look=plain"},
    {4, "card.saveUnavailable", "panel", 0, 0, 75, 48, "help=w5269 look=saveUnavailable"},
    {4, "", "panel", 0, 0, 75, 48, "status look=plain"},
    {5, "w5269", "button", 0, 0, 75, 48,
     "release enable=profileActionEnabled(2) help=w5269 look=saveProfile click=saveProfile(-1) nav=profile.deck:0"},
    {1, "w5284", "button", 61, 5, 248, 36, "status release enable=profileActionEnabled(2) help=w5284 look=nameButton click=changeParam(665)"},
    {2, "card.nameStrip", "panel", 0, 0, 248, 36, "status look=nameStrip show=fader(0, -100, 0, 1, 500, 2)"},
    {3, "card.number", "panel", 17, 9, 24, 19, "model=incremented(profile, 1) look=whiteValue"},
    {3, "card.name", "panel", 33, 9, 194, 19, "model=param(665) look=whiteValue"},
    {1, "w5272", "button", 327, 3, 54, 39,
     "release enable=profileActionEnabled(1) help=w5272 look=deleteProfile click=deleteProfile(-1) nav=profile.deck:0"},
};

#undef KMT_CARD_ROW

}  // namespace

std::span<const Node> kmtProfileCard()
{
    return kProfileCard;
}

}  // namespace UICZorva::screens
