/*
 * Builds the descriptions of the message box's two table-driven pages as rows of depth, id, kind,
 * rectangle and property text. For the keyboard, addKeys turns a card's key tables into button
 * rows; addLetterCard and addSignCard wrap those keys in panels and add the space key, and the
 * letter cards also get paging keys. makeTextInputPage puts the four cards into one deck and adds
 * the controls around it, while makeLanguagePage computes a grid of entries. The two public
 * functions hand these makers to madeRows and return the resulting nodes. The ids composed here
 * are referred to by name in the wiring of MsgBoxScreen.cpp, so both must change together.
 */
#include "ui/UICZorva/screens/MsgBoxPages.h"

#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenRows.h"

namespace UICZorva::screens {

namespace {

// One card of keys: the literals in building order, the layout rows (left to right from
// x = 15, a null cell leaves a gap) and the keys that stand one pixel right of their column.
struct KeyCard {
    // Also the prefix of the ids of the card's keys, such as upper1Key0, and of its space and
    // paging keys.
    const char* id;
    std::vector<const char*> order;
    std::vector<std::vector<const char*>> layout;
    std::vector<const char*> shifted = {};
};

// The paging band of a letter card: the space key's y and height, the previous key's y and look.
struct PagingBand {
    int spaceY, spaceH, previousY;
    // Names a look from the table in MsgBoxScreen.cpp; it is pasted behind "look=" as it stands.
    const char* previousLook;
};

// The literal as the inside of a quoted text.
std::string quoted(const std::string& literal)
{
    std::string out;
    for (char c : literal) {
        // Only the quote and the backslash get a backslash in front, since they would otherwise
        // end the text or swallow the character after them.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The order list decides the sequence and number of the rows, the layout only their place. On the
// upper1 card "Q" is tenth in the order and so becomes upper1Key9, yet it stands in row 1, column
// 7 of the layout, at x = 15 + 350 = 365 and y = 1 + 42 = 43.
void addKeys(CScreenRows& rows, int depth, const KeyCard& card)
{
    int index = 0;
    for (const char* literal : card.order) {
        int x = -1, y = -1;
        for (std::size_t r = 0; r < card.layout.size(); ++r) {
            for (std::size_t c = 0; c < card.layout[r].size(); ++c) {
                const char* cell = card.layout[r][c];
                // Comparing as std::string matches the characters; comparing the two pointers
                // would depend on whether equal literals share storage.
                if (cell && std::string(cell) == literal) {
                    x = 15 + 50 * int(c);
                    y = 1 + 42 * int(r);
                }
            }
        }
        for (const char* shifted : card.shifted) {
            if (std::string(shifted) == literal) ++x;
        }
        // A key missing from its layout is a fault of these tables; the description check
        // reports its rectangle.
        const std::string text = quoted(literal);
        // The click text is read once, but the look's argument is put into the quoted label '$1'
        // of letterKey and read a second time, so it is escaped twice. For the apostrophe key
        // addText gets \' while letterKey gets \\\', which is \' again after the first reading.
        rows.add(depth, std::string(card.id) + "Key" + std::to_string(index++), "button", x, y, 50, 40,
                 "look=letterKey('" + quoted(text) + "') click=addText('" + text + "')");
    }
}

void addSpaceKey(CScreenRows& rows, int depth, const std::string& id, int y, int h)
{
    // The key covers x = 161 to 319 below the third key row. A fourth layout row therefore holds
    // at most three keys: a fourth one would start at x = 165, inside the space key.
    rows.add(depth, id, "button", 161, y, 158, h, "look=spaceKey click=addText(' ')");
}

// A letter card: two cards of keys in a sub-deck, each with its paging band.
void addLetterCard(CScreenRows& rows, const char* id, const KeyCard& first, const PagingBand& firstBand, const KeyCard& second,
                   const PagingBand& secondBand)
{
    // Depths nest the parts: this panel is a card of keyboardDeck, the deck in it holds the two
    // pages, and their keys lie at depth 5. The wiring finds the inner deck as upperPages or
    // lowerPages.
    rows.add(2, id, "panel", 0, 0, 480, 167, "look=plain status");
    rows.add(3, std::string(id) + "Pages", "deck", 0, 0, 480, 167, "look=plain status");
    const KeyCard* cards[] = {&first, &second};
    const PagingBand* bands[] = {&firstBand, &secondBand};
    for (int i = 0; i < 2; ++i) {
        const std::string card = cards[i]->id;
        rows.add(4, card, "panel", 0, 0, 480, 167, "look=plain status");
        addKeys(rows, 5, *cards[i]);
        addSpaceKey(rows, 5, card + "Space", bands[i]->spaceY, bands[i]->spaceH);
        // Previous key, indicator and next key join without a gap: 311 + 58 = 369, 369 + 42 = 411.
        rows.add(5, card + "Previous", "button", 311, bands[i]->previousY, 58, 52, std::string("look=") + bands[i]->previousLook + " repeat=1");
        rows.add(5, card + "Next", "button", 411, 121, 58, 52, "look=nextKey repeat=1");
        rows.add(5, card + "Indicator", "panel", 369, 130, 42, 32, i == 0 ? "look=pageIndicator('1 / 2')" : "look=pageIndicator('2 / 2')");
    }
}

void addSignCard(CScreenRows& rows, const KeyCard& card)
{
    rows.add(2, card.id, "panel", 0, 0, 480, 167, "look=plain status");
    addKeys(rows, 3, card);
    addSpaceKey(rows, 3, std::string(card.id) + "Space", 121, 52);
}

void makeTextInputPage(CScreenRows& rows)
{
    rows.add(0, "textInputPage", "panel", 0, 0, 480, 272, "look=textInputPage status card=5");
    rows.add(1, "keyboardDeck", "deck", 0, 51, 480, 167, "look=outline status");

    const KeyCard upper1{"upper1",
                         {"A", "B", "C", "D", "E", "F", "G", "H", "I", "Q", "Y", "J", "K", "M", "L", "N", "O", "P", "R", "S", "T", "U",
                          "V", "W", "X", "Z"},
                         {{"A", "B", "C", "D", "E", "F", "G", "H", "I"},
                          {"J", "K", "L", "M", "N", "O", "P", "Q", "R"},
                          {"S", "T", "U", "V", "W", "X", "Y", "Z"}}};
    const KeyCard upper2{"upper2",
                         {"\xC4", "\xC0", "\xC1", "\xC2", "\xC3", "\xC5", "\xC6", "\xC7", "\xD0", "\xCE", "\xDC", "\xCB", "\xC8", "\xC9", "\xCA",
                          "\xCF", "\xCC", "\xCD", "\xD1", "\xD6", "\xD2", "\xD3", "\xD4", "\xD5", "\xD8", "\xD9", "\xDA", "\xDB", "\xDD", "\xDE"},
                         {{"\xC4", "\xC0", "\xC1", "\xC2", "\xC3", "\xC5", "\xC6", "\xC7", "\xD0"},
                          {"\xCB", "\xC8", "\xC9", "\xCA", "\xCF", "\xCC", "\xCD", "\xCE", "\xD1"},
                          {"\xD6", "\xD2", "\xD3", "\xD4", "\xD5", "\xD8", "\xDC", "\xD9", "\xDA"},
                          {"\xDB", "\xDD", "\xDE"}},
                         {"\xCD", "\xDC"}};
    // The first band lines up with the key grid, as 1 + 42 * 3 = 127 is where a fourth row would
    // start.
    addLetterCard(rows, "upper", upper1, {127, 40, 121, "previousKey"}, upper2, {121, 52, 122, "previousKey"});

    const KeyCard lower1{"lower1",
                         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "q", "y", "j", "k", "l", "m", "n", "o", "p", "r", "s", "t", "u",
                          "v", "w", "x", "z", "\xDF"},
                         {{"a", "b", "c", "d", "e", "f", "g", "h", "i"},
                          {"j", "k", "l", "m", "n", "o", "p", "q", "r"},
                          {"s", "t", "u", "v", "w", "x", "y", "z", "\xDF"}}};
    const KeyCard lower2{"lower2",
                         {"\xE4", "\xE0", "\xE1", "\xE2", "\xE3", "\xE5", "\xE6", "\xE7", "\xF0", "\xEE", "\xFC", "\xEB", "\xE8", "\xE9", "\xEA",
                          "\xEF", "\xEC", "\xED", "\xF1", "\xF6", "\xF2", "\xF3", "\xF4", "\xF5", "\xF8", "\xF9", "\xFA", "\xFB", "\xFD", "\xFE"},
                         {{"\xE4", "\xE0", "\xE1", "\xE2", "\xE3", "\xE5", "\xE6", "\xE7", "\xF0"},
                          {"\xEB", "\xE8", "\xE9", "\xEA", "\xEF", "\xEC", "\xED", "\xEE", "\xF1"},
                          {"\xF6", "\xF2", "\xF3", "\xF4", "\xF5", "\xF8", "\xFC", "\xF9", "\xFA"},
                          {"\xFB", "\xFD", "\xFE"}}};
    addLetterCard(rows, "lower", lower1, {121, 52, 121, "previousKey"}, lower2, {121, 52, 121, "lowerSecondPreviousKey"});

    addSignCard(rows, {"digits",
                       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "%", ",", "0", "$", "&#8364;", "\xA3", "\xA5", "\xFF", "\xA2", "&",
                        "=", "+", "-", ":", "*", ".", ";", "_", "/", "\\"},
                       {{"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                        {"0", "$", "&#8364;", "\xA3", "\xA5", "\xFF", "\xA2", "%", "&"},
                        {"=", "+", "-", ":", "*", ".", ",", ";", "_"},
                        {"/", "\\"}}});
    addSignCard(rows, {"signs",
                       {"@", "#", "?", "!", "'", "\"", "\xA1", "\xBF", "(", ")"},
                       {{"@", "#", "?", "!", "'", "\"", "\xA1", "\xBF"}, {"(", ")"}}});

    rows.add(1, "inputLine", "button", 16, 10, 298, 39, "model=input look=inputLine click=clear");
    rows.add(1, "deleteKey", "button", 311, 4, 83, 52, "look=deleteKey click=backSpace repeat=1");
    rows.add(1, "textConfirm", "button", 386, 215, 83, 52, "look=confirmButton click=result(0) release");
    rows.add(1, "textCancel", "button", 311, 215, 83, 52, "look=cancelButton click=result(1) release");
    // The wiring ties this list to keyboardDeck, so the four switches stand in the order in which
    // the cards were added: upper, lower, digits, signs.
    rows.add(1, "keyboardSwitch", "list", 11, 214, 305, 52, "look=outline status scroll=1");
    rows.add(2, "upperSwitch", "button", 0, 0, 83, 52, "look=upperSwitch");
    rows.add(2, "lowerSwitch", "button", 75, 0, 83, 52, "look=lowerSwitch");
    rows.add(2, "digitsSwitch", "button", 150, 0, 83, 52, "look=digitsSwitch");
    rows.add(2, "signsSwitch", "button", 225, 0, 83, 52, "look=signsSwitch");
    // This page's close confirms like the confirm button.
    rows.add(1, "textClose", "button", 433, 0, 52, 42, "look=closeButton click=result(0) release");
}

void makeLanguagePage(CScreenRows& rows)
{
    // The save message hangs on the hiding of the page and not on a button, so it is bound neither
    // to result 0 of an entry nor to result 1 of the close button.
    rows.add(0, "languagePage", "panel", 0, 0, 480, 272,
             "look=plain status card=10 hide=sendMsg(CMsgPARSaveParameterSettings, '')");
    rows.add(1, "settingsDeck", "deck", 0, 0, 480, 272, "look=plain status");
    rows.add(2, "settingsCard", "panel", 0, 0, 480, 272, "look=settingsPanel status");
    rows.add(3, "languageList", "list", 12, 48, 456, 185, "model=languages look=plain status scroll=12");
    for (int k = 0; k < 12; ++k) {
        const std::string entry = "language" + std::to_string(k);
        // Four entries to a row: entry 7 stands in column 3 of row 1, at x = -4 + 339 = 335 and y
        // = 56. The pitch of 113 is less than the width of 125, so neighbours overlap by 12.
        rows.add(4, entry, "button", -4 + 113 * (k % 4), 56 * (k / 4), 125, 56, "look=languageEntry status click=result(0)");
        // This deck has two cards without ids, first an empty one and then the check mark, so
        // their order matters.
        rows.add(5, entry + "Check", "deck", 88, 0, 41, 49, "look=plain status");
        rows.add(6, "", "panel", 0, 0, 41, 49, "look=plain");
        rows.add(6, "", "panel", 0, 0, 41, 49, "look=checkMark");
    }
    rows.add(3, "languagePrevious", "button", 9, 213, 58, 52, "look=previousKey repeat=1");
    rows.add(3, "languageNext", "button", 412, 213, 58, 52, "look=nextKey repeat=1");
    rows.add(3, "languagePageText", "panel", 207, 223, 68, 32, "model=pageText(languageList) look=listPageIndicator");
    rows.add(3, "languageCrumbHolder", "panel", 56, 5, 53, 36, "look=crumbHolder status");
    rows.add(4, "languageCrumb", "panel", 0, 0, 53, 36, "look=languageCrumb show=fader(0, -54, 0, 1, 500, 2)");
    rows.add(3, "setupCrumbHolder", "panel", 7, 5, 53, 36, "look=crumbHolder status");
    rows.add(4, "setupCrumb", "panel", 0, 3, 53, 30, "look=setupCrumb");
    rows.add(1, "languageClose", "button", 430, 0, 50, 45, "look=closeButton click=result(1) release");
}

}  // namespace

std::span<const Node> textInputPageNodes()
{
    // msgBoxScreen keeps this span in a static table, so the nodes behind it have to live as long
    // as the program.
    return madeRows<&makeTextInputPage>();
}

std::span<const Node> languagePageNodes()
{
    return madeRows<&makeLanguagePage>();
}

}  // namespace UICZorva::screens
