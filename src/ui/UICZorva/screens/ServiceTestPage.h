// The service test pages: the cards of the service window's test deck, each shown while the
// sub-mode equals its card value, built on one page template, and the words of the service
// test loop that their rows bind.
//
// A group of pages lives in its own source file and registers its cards with a start-up
// object; groups are built in the order of their rank (the deck index of their first card):
//
//     const CServiceTestPage& serviceMotorPage()
//     {
//         static const CServiceTestPage* page = [] {
//             auto* p = new CServiceTestPage("motorTest", 82);          // row 0: the page panel
//             p->title(1, "6m Motor Test");
//             p->symbol(1, "m", "SRC_MOTOR", 83);
//             p->ok(1, "motorOk");
//             p->esc(1, "motorEsc");
//             return p;
//         }();
//         return *page;
//     }
//     std::vector<Segment> serviceMotorCards() { return {serviceMotorPage().segment()}; }
//     const CServiceTestPages kServiceMotorPages(0, &serviceMotorCards, kServiceMotorLooks);
//
// The template's rows (depths count from the page panel, 0; x, y relative to the parent):
//   page      the page panel (0, 0, 480, 272), status, its card value, look plain unless the
//             attributes give one; show and hide actions go in the attributes
//   title     the title bar (18, 6, 444, 30), look title
//   symbol    the page's letter tile with its picture (198, 48, 90 x 58)
//   ok, esc   the confirmation keys (335, 222 and 402, 222, 60 x 44): OK sends confirmation 0,
//             ESC confirmation 1, through the test loop; further click actions follow them;
//             withText: the keys follow the cancel-confirmation model and draw its text
//   status    the status line over the script runner (0, 226, 327, 46 unless given)
//   stateDeck the 5-card deck over the test state (0 idle, 1 and 2 running, 3 done, 4
//             failed); stateCard adds its cards in that order, each with the children that
//             the caller adds after it
//
// The words of the test loop over the service info words (the service window's words sit on
// these, and each group may add its own):
//   models   testState the test state (0 to 4); startStop 1 while a test runs (writing 1
//            starts the sub-mode's test, 0 stops it); startStep the start-or-step model;
//            cancelVisible visible unless a test runs; okVisible visible only when a test is
//            done; scriptRunner the status text of the test script runner
//   actions  startTest write 1 to startStop; confirmOk, confirmCancel the technician's
//            confirmation (sent only in run modes Service and ProductionTest); clearTemp clear
//            parameter layer 2 (TEMP: every TEMP value, not only this page's); saveParam(i)
//            keep the parameter's value, restoreParams send the kept values back;
//            calibrateTouch the touch calibration; applyAndSave the window's apply and save of the
//            parameters; changeParam(i, f) a change request of the parameter to the value
//
// Who ends a test: the technician. A script that ends (the shipped stubs pass at once) leaves
// the page shown; OK or ESC sends the confirmation, which also ends the script runner's script
// still running ("$abort"; a page's own script, "6r" and "6s", runs on to its end), and the test-mode handler asks for sub-mode 1 when nothing else asks for a mode
// within 150 ms (CTestModeHandler.h). The menu page the test came from then shows again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"

namespace UICSrc {
class CUICSrcWinService;
}

namespace UICZorva::screens {

class CBuildContext;

// The window being built, as the service window; fails the build when it is none.
UICSrc::CUICSrcWinService* requiredServiceWindow(CBuildContext& context);

// Any row is added as on every row list (ScreenRows.h).
class CServiceTestPage : public CScreenRows {
public:
    // Row 0, the page panel with the card value; attrs replace "look=plain".
    CServiceTestPage(const std::string& id, int cardValue, const std::string& attrs = "look=plain");

    CServiceTestPage& title(int depth, const std::string& text, int x = 18, int w = 444);
    // The look serviceTestSymbol: the letter at L7/T0* over the picture at C0/C0.
    CServiceTestPage& symbol(int depth, const std::string& letter, const std::string& picture, int w = 90, int x = 198,
                             int y = 48, int h = 58);
    // click: further actions, run after the confirmation.
    CServiceTestPage& ok(int depth, const std::string& id, bool withText = false, const std::string& click = "");
    // steady: the pressed key keeps its picture.
    CServiceTestPage& esc(int depth, const std::string& id, bool withText = false, const std::string& click = "",
                          bool steady = false);
    CServiceTestPage& status(int depth, const std::string& id, int x = 0, int y = 226, int w = 327, int h = 46,
                             const std::string& look = "serviceStatusLine");
    CServiceTestPage& stateDeck(int depth, const std::string& id, int x, int y, int w, int h, const std::string& look = "plain");
    // A card of the state deck (depth one below the deck), w x h at 0, 0.
    CServiceTestPage& stateCard(int depth, int w, int h, const std::string& look = "plain");

    // The rows as one segment of the test deck.
    Segment segment() const { return {nodes(), 0}; }
};

// A group of test pages: its cards (segments at the depth of a test-deck card), the looks its
// rows use and its own words, found before the test loop's.
class CServiceTestPages {
public:
    using Cards = std::vector<Segment> (*)();
    CServiceTestPages(int rank, Cards cards, std::span<const LookDef> looks = {}, std::span<const CModelWord> models = {},
                      std::span<const CActionWord> actions = {}, std::span<const CWiringWord> wiring = {});
};

// Every registered card in rank order, for the test deck (at the deck's card depth).
std::vector<Segment> serviceTestSegments(std::int8_t cardDepth);
// The template's looks and those of every group.
std::vector<LookDef> serviceTestLooks();
// The test loop's words and those of every group, over the service info words.
const CVocabulary& serviceTestWords();

}  // namespace UICZorva::screens
