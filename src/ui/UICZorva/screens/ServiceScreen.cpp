/*
 * Describes the service screen as data: node tables are joined into one tree, look tables into one
 * list, and serviceScreen() gives out both with the wiring and the words as one Description. At
 * run time the sub-mode decides what shows. The tile "m" asks for srcMode(82), which moves the
 * root deck from the menu card to the test card, where the inner deck shows the page made for 82;
 * srcMode(1) leads back to the menu. Order in the joined list matters, since depth and position
 * alone decide which node is whose child and which number a card has.
 */
#include "ui/UICZorva/screens/ServiceScreen.h"

#include <vector>

#include "ui/UICZorva/screens/ServiceInfoPages.h"
#include "ui/UICZorva/screens/ServiceSensorPages.h"
#include "ui/UICZorva/screens/ServiceTestPage.h"
#include "ui/UICZorva/screens/ServiceWiring.h"

namespace UICZorva::screens {

namespace {

// The looks shared by the service pages, then the members and looks of single pages.
constexpr LookDef kServiceLooks[] = {
    {"greyBackground", "s0: frame 1, fill (192,192,192)"},
    {"emptyTile", "s0: frame 4, fill (255,255,0); s2: frame 6, line (128,128,128)"},
    {"plainEmptyTile", "s0: frame 4, fill (255,255,0); s2: frame 4, fill (255,255,0)"},
    {"back", "s0: frame 4, back ESC at C0/C0; s2: frame 6, fill (0,255,255)"},
    {"steadyBack", "s0: frame 4, back ESC at C0/C0; s2: frame 6, fill (0,255,255), back ESC at C0/C0"},
    {"ok", "s0: frame 4, back OK at C0/C0; s2: frame 6, fill (0,255,255)"},
    // The paging looks set their disabled states after the enabled ones (derived, then replaced).
    {"previousPage",
     "s0: frame 4, fill (192,192,192), content PREVIOUS_PAGE_ENABLED at C0/C0; "
     "s1: frame 5, content PREVIOUS_PAGE_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content PREVIOUS_PAGE_ENABLED at C0/C0; "
     "s3: frame 6, fill (128,255,255), content PREVIOUS_PAGE_DISABLED at C0/C0"},
    {"nextPage",
     "s0: frame 4, fill (192,192,192), content NEXT_PAGE_ENABLED at C0/C0; "
     "s1: frame 5, content NEXT_PAGE_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content NEXT_PAGE_ENABLED at C0/C0; "
     "s3: frame 6, fill (128,255,255), content NEXT_PAGE_DISABLED at C0/C0"},
    {"centredValue", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"calibrationWarning",
     "s0: frame 1, label 'You are on the way to enter a calibration process. Access recommended only for people "
     "with technical introduction!' f4 (0,0,0) at C0/C0"},
    // Families: $1 the title; $1 the tile's letter, $2 its picture.
    {"title", "s0: frame 2, fill (102,153,255), label '$1' f5 (0,0,0) at C0/C0*"},
    {"menuTile",
     "s0: frame 4, fill (255,255,0), back $2 at C0/C0, label '$1' f5 (34,106,255) at L7/T0*; "
     "s2: frame 6, line (128,128,128), label '$1' f4 (0,0,0) at C0/C0"},
    {"letterTile", "s0: frame 4, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*; s2: frame 6, line (128,128,128), label '$1' f4 (0,0,0) at C0/C0"},
    // The main menu.
    {"mainTile", "base menuTile; s0: label '$1' f5 (34,106,255) at L7/C0*"},
    {"mainContentTile", "base mainTile; s0: back -, content $2 at C0/C0"},
    // "2 Display".
    {"highLetterTile", "base menuTile; s0: label '$1' f5 (34,106,255) at L3/T0*"},
    {"cyanTile", "base menuTile; s2: line (0,255,255)"},
    {"redBar", "s0: frame 2, fill (255,0,0)"},
    {"greenBar", "s0: frame 2, fill (0,255,0)"},
    {"blueBar", "s0: frame 2, fill (0,0,255)"},
    {"switchTile",
     "s0: frame 4, fill (255,255,0), label 'j' f5 (34,106,255) at L7/T0*; "
     "s2: frame 4, fill (255,255,0), label 'j' f5 (34,106,255) at L7/T0*"},
    {"switchCaption", "s0: frame 1, label 'LCD Switch' f2 (34,106,255) at C0/C0"},
    // "4 Signals": every picture 5 pixels right of the centre.
    {"signalTile", "base menuTile; s0: back $2 at C5/C0"},
    {"highSignalTile", "base signalTile; s0: label '$1' f5 (34,106,255) at L3/T0*"},
    // "6 Adjustments".
    {"greyPage", "s0: frame 2, fill (192,192,192)"},
    {"adjustmentsDeck", "s0: frame 1; s4: frame 2, fill (255,0,0), line (0,0,0)"},
    {"blankActiveTile", "s0: frame 4, fill (255,255,0); s2: frame 4, fill (255,255,0); s4: frame 4"},
    {"emptyUnpressedTile", "s0: frame 4, fill (255,255,0); s2: frame 6"},
    {"dimmedNextPage",
     "s0: frame 4, fill (192,192,192), content NEXT_PAGE_DISABLED at C0/C0; "
     "s1: frame 5, content NEXT_PAGE_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content NEXT_PAGE_ENABLED at C0/C0; "
     "s3: frame 6, fill (128,255,255), content NEXT_PAGE_DISABLED at C0/C0"},
    {"unlinedTile", "base menuTile; s2: line -"},
    {"activeLetterTile", "base unlinedTile; s4: frame 4, label '$1' f4 (0,0,0) at C0/C0"},
    {"valueTile", "base menuTile; s0: value f4 (0,0,0) at C0/C0; s2: value f4 (0,0,0) at C0/C0"},
    {"raisedTile",
     "base menuTile; s2: frame 4, fill (255,255,0), line -, label '$1' f5 (34,106,255) at L7/T0*; "
     "s4: frame 4, label '$1' f4 (0,0,0) at C0/C0"},
    {"lightTile", "base menuTile; s0: label '$1' f5 (0,128,255) at L7/T0; s2: line -"},
};

// The root panel, the root deck (its card 0 the service menu deck; the menu pages follow as
// the menu deck's cards).
constexpr Node kServiceFrame[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=greyBackground"},
    {1, "rootDeck", "deck", 0, 0, 480, 272, "model=selected(subMode) look=plain"},
    {2, "menuDeck", "deck", 0, 0, 480, 272, "look=plain"},
};

// Card 1 of the root deck: the sub-mode deck over the page shown for a sub-mode without a card
// of its own (such as 107), whose ESC asks for the idle sub-mode. The deck keeps the sub-mode
// model's range (it belongs to the sub-application).
constexpr Node kTestCard[] = {
    {0, "testCard", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "fallback", "panel", 0, 0, 480, 272, "look=greyBackground"},
    {2, "fallbackTitle", "panel", 18, 6, 444, 30, "look=title('Service')"},
    {2, "fallbackBack", "button", 402, 222, 60, 44, "look=back click=srcMode(1)"},
    {1, "testDeck", "deck", 0, 0, 480, 272, "model=subMode mode=1 keepRange look=plain"},
};

// Card 0, "Service - Program". The first empty tile lies under the seventh, 53 pixels high.
// Each menu page asks for idle when it shows, also when it shows again after a test; a test
// sub-mode set before the build shows no menu page.
constexpr Node kMainMenu[] = {
    {0, "mainMenu", "panel", 0, 0, 480, 272, "look=plain show=srcMode(1)"},
    {1, "", "button", 18, 160, 144, 53, "look=emptyTile"},
    {1, "mainTitle", "panel", 18, 6, 444, 30, "look=title('Service - Program')"},
    {1, "main2", "button", 168, 42, 144, 56, "look=mainTile(2, AS0-2)"},
    {1, "main3", "button", 318, 42, 144, 56, "look=mainTile(3, AS0-3)"},
    {1, "main5", "button", 168, 101, 144, 56, "look=mainTile(5, AS0-4)"},
    {1, "main6", "button", 318, 101, 144, 56, "look=mainTile(6, AS0-5)"},
    {1, "", "button", 18, 160, 144, 56, "look=emptyTile"},
    {1, "", "button", 318, 160, 144, 56, "look=emptyTile"},
    {1, "main1", "button", 18, 42, 144, 56, "look=mainContentTile(1, AS0-1)"},
    {1, "main4", "button", 18, 101, 144, 56, "look=mainTile(4, SRC_SIGNALS)"},
    {1, "", "button", 168, 160, 144, 56, "look=emptyTile"},
    {1, "mainBack", "button", 402, 222, 60, 44, "look=back click=sysMode(3, 0)"},
};

// Card 1, "2 Display". The unlabelled tiles at (288, 101) and (198, 101) enter sub-modes.
constexpr Node kDisplay[] = {
    {0, "displayPage", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "displayDeck", "deck", 0, 0, 480, 272, "look=plain"},
    {2, "displayCard", "panel", 0, 0, 480, 272, "look=plain show=srcMode(1)"},
    {3, "display_a", "button", 18, 42, 84, 56, "look=highLetterTile(a, AS2-A) click=srcMode(27)"},
    {3, "display_b", "button", 108, 42, 84, 56, "look=menuTile(b, AS2-B) click=srcMode(28)"},
    {3, "display_c", "button", 198, 42, 84, 56, "look=cyanTile(c, AS2-C) click=srcMode(30)"},
    {3, "display_d", "button", 288, 42, 84, 56, "look=cyanTile(d, AS2-D) click=srcMode(29)"},
    {3, "displayBack", "button", 402, 222, 60, 44, "look=back"},
    {3, "displayTitle", "panel", 18, 6, 444, 30, "look=title('2 Display')"},
    {3, "", "button", 18, 101, 84, 56, "look=plainEmptyTile"},
    {3, "display_e", "button", 378, 42, 84, 56, "look=letterTile(e) click=srcMode(34)"},
    {4, "", "panel", 25, 14, 40, 9, "look=redBar"},
    {4, "", "panel", 25, 26, 40, 9, "look=greenBar"},
    {4, "", "panel", 25, 38, 40, 9, "look=blueBar"},
    {3, "", "button", 108, 101, 84, 56, "look=plainEmptyTile"},
    {3, "displayBlackLight", "button", 288, 101, 84, 56, "look=plainEmptyTile click=srcMode(165)"},
    {3, "display_j", "button", 378, 101, 84, 56, "look=switchTile click=srcMode(166)"},
    {4, "", "panel", 10, 7, 68, 40, "look=switchCaption"},
    {3, "displayLight", "button", 198, 101, 84, 56, "look=plainEmptyTile click=srcMode(31)"},
};

// Card 2, "4 Signals": the deck starts 35 pixels down, so the tile rows 7, 66 and 125 lie at
// 42, 101 and 160 on the screen. The tiles "n" and "o" are children of the deck's card.
constexpr Node kSignals[] = {
    {0, "signalsPage", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "signalsDeck", "deck", 0, 35, 480, 237, "look=plain"},
    {2, "signalsCard", "panel", 0, 0, 480, 237, "look=plain show=srcMode(1)"},
    {3, "signalsBack", "button", 402, 187, 60, 44, "look=steadyBack"},
    {3, "signalsInnerDeck", "deck", 0, 0, 480, 190, "look=plain"},
    {4, "signalsInnerCard", "panel", 0, 0, 480, 190, "look=plain"},
    {5, "", "button", 18, 7, 84, 56, "look=plainEmptyTile"},
    {5, "signals_b", "button", 108, 7, 84, 56, "look=signalTile(b, SRC_3C) click=srcMode(39)"},
    {5, "signals_d", "button", 288, 7, 84, 56, "look=signalTile(d, AS3-D) click=srcMode(41)"},
    {5, "signals_h", "button", 198, 66, 84, 56, "look=highSignalTile(h, AS3-E) click=srcMode(51)"},
    {5, "signals_g", "button", 108, 66, 84, 56, "look=signalTile(g, SRC_4T) click=srcMode(49)"},
    {5, "", "button", 198, 7, 84, 56, "look=plainEmptyTile"},
    {5, "signals_i", "button", 288, 66, 84, 56, "look=highSignalTile(i, AUDIO_ON) click=srcMode(32)"},
    {5, "signals_j", "button", 378, 66, 84, 56, "look=signalTile(j, AS5-J) click=srcMode(53)"},
    {5, "", "button", 18, 125, 84, 56, "look=emptyTile"},
    {5, "signals_m", "button", 198, 125, 84, 56, "look=signalTile(m, AS3U) click=srcMode(57)"},
    {5, "", "button", 108, 125, 84, 56, "look=plainEmptyTile"},
    {5, "signals_e", "button", 378, 7, 84, 56, "look=signalTile(e, SRC_LVPLUG) click=srcMode(58)"},
    {5, "", "button", 18, 66, 84, 56, "look=emptyTile"},
    {3, "signals_n", "button", 288, 125, 84, 56, "look=signalTile(n, SRC_CHANNELLOCK) click=srcMode(163)"},
    {3, "signals_o", "button", 378, 125, 84, 56, "look=signalTile(o, SRC_LASER) click=srcMode(164)"},
    {1, "signalsTitle", "panel", 18, 6, 444, 30, "look=title('4 Signals')"},
};

// Card 3, "6 Adjustments": tiles (with "d", "e" and the paging panel only in debug mode), the
// second tile card, and the two calibration warnings before a PIN. Debug mode is the display's
// one debug word, "DEBUG" in 259 (not a word of this screen's own).
constexpr Node kAdjustments[] = {
    {0, "adjustmentsPage", "panel", 0, 0, 480, 272, "look=greyPage"},
    {1, "adjDeck", "deck", 0, 0, 480, 272, "look=adjustmentsDeck"},
    {2, "adjCard0", "panel", 0, 0, 480, 272, "look=adjustmentsDeck show=srcMode(1)"},
    {3, "adjEmptyE", "button", 378, 42, 84, 56, "look=emptyTile"},
    {3, "adjEmptyD", "button", 288, 42, 84, 56, "look=emptyTile"},
    {3, "adjBack", "button", 402, 222, 60, 44, "look=back"},
    {3, "", "button", 18, 42, 84, 56, "look=plainEmptyTile"},
    {3, "", "button", 108, 42, 84, 56, "look=plainEmptyTile"},
    {3, "", "button", 198, 42, 84, 56, "look=plainEmptyTile"},
    {3, "adj_g", "button", 108, 101, 84, 56, "look=unlinedTile(g, QEL_RESET_SETTINGS) click=srcMode(102)"},
    {3, "", "button", 288, 160, 84, 56, "look=blankActiveTile"},
    {3, "adj_j", "button", 378, 101, 84, 56, "look=activeLetterTile(j, THREADTENSIONOFFSET)"},
    {3, "adj_e", "button", 378, 42, 84, 56, "model=debugVisible look=valueTile(e, AS4-J) click=srcMode(87)"},
    {3, "", "button", 108, 160, 84, 56, "look=blankActiveTile"},
    {3, "", "button", 18, 160, 84, 56, "look=emptyTile"},
    {3, "", "button", 378, 160, 84, 56, "look=emptyTile"},
    {3, "adj_d", "button", 288, 42, 84, 56, "model=debugVisible look=valueTile(d, AS4-N) click=srcMode(86)"},
    {3, "", "button", 288, 101, 84, 56, "look=emptyTile"},
    {3, "adjTitle", "panel", 18, 6, 444, 30, "look=title('6 Adjustments')"},
    {3, "", "button", 18, 101, 84, 56, "look=emptyTile"},
    {3, "", "button", 198, 101, 84, 56, "look=blankActiveTile"},
    {3, "adj_m", "button", 198, 160, 84, 56, "look=raisedTile(m, SRC_MOTOR) click=srcMode(82)"},
    {3, "adjPaging", "panel", 160, 222, 165, 44, "model=debugVisible look=centredValue"},
    {4, "adjPrevious", "button", 1, 0, 60, 44, "look=previousPage repeat=1"},
    {4, "adjNext", "button", 92, 0, 60, 44, "look=nextPage repeat=1"},
    {2, "adjCard1", "panel", 0, 0, 480, 272, "look=greyBackground"},
    {3, "", "button", 18, 42, 84, 56, "look=emptyUnpressedTile"},
    {3, "adj_r", "button", 108, 42, 84, 56, "look=lightTile(r, DIFFERENCEWEIGHTMEASUREMENTTEST) click=srcMode(111)"},
    {3, "adj_s", "button", 198, 42, 84, 56, "look=lightTile(s, THREADTENSIONCALIBRATIONTEST) click=srcMode(110)"},
    {3, "adjPrevious1", "button", 161, 222, 60, 44, "look=previousPage repeat=1"},
    {3, "adjBack1", "button", 402, 222, 60, 44, "look=back"},
    {3, "adj_t", "button", 288, 42, 84, 56, "look=lightTile(t, THREADTENSIONOFFSET) click=pin(long, srcMode(107))"},
    {3, "", "panel", 252, 222, 60, 44, "look=dimmedNextPage"},
    {3, "", "panel", 18, 6, 444, 30, "look=title('6 Adjustments')"},
    {2, "adjCard2", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "adjBack2", "button", 402, 222, 60, 44, "look=back"},
    {3, "", "panel", 18, 8, 444, 30, "look=title('6j Adjust Thread Tension')"},
    {3, "adjWarning2", "panel", 34, 63, 415, 136, "look=calibrationWarning"},
    {3, "adjOk2", "button", 335, 222, 60, 44, "look=ok click=pin(short, srcMode(105))"},
    {2, "adjCard3", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "adjBack3", "button", 402, 222, 60, 44, "look=back"},
    {3, "", "panel", 18, 6, 444, 30, "look=title('6h Calibrate Presser Foot Height')"},
    {3, "", "panel", 34, 63, 415, 136, "look=calibrationWarning"},
    {3, "adjOk3", "button", 335, 222, 60, 44, "look=ok click=pin(short, srcMode(97))"},
};

// Joins the tables in tree order, a parent before its children; it runs once, for the static in
// serviceScreen(). The second value of a Segment is added to the depths in its table, and a node
// belongs to the nearest earlier node one level above it. For example, main2 has depth 1 in
// kMainMenu and lands on 1 + 3 = 4, under mainMenu at 3, which lies under menuDeck at 2.
std::vector<Segment> serviceSegments()
{
    // kServiceFrame has to come first and to end with menuDeck, so that the roots of the next
    // tables, at 0 + 3, become that deck's cards. Their order gives the card numbers: kMainMenu 0,
    // kDisplay 1, kSignals 2, kAdjustments 3. A page put between two of them raises the number of
    // each page after it, and whatever picks a card by number has to change with it.
    std::vector<Segment> segments{{kServiceFrame, 0}, {kMainMenu, 3}, {kDisplay, 3}, {kSignals, 3}, {kAdjustments, 3}};
    // No depth is passed in, unlike with serviceTestSegments(4), so these segments must bring
    // their base depth with them. A page root has to land on 3 to be a card of menuDeck, and the
    // first one here is then card 4. A root at depth 2 would become a card of rootDeck instead and
    // push testCard from its place as card 1.
    for (const Segment& segment : serviceInfoSegments()) segments.push_back(segment);
    // The card numbers of these pages depend on how many pages the loop above has added: one more
    // there raises each number here by one. serviceScreen() fetches no look list for this group,
    // so a new look for it has to go into one of the lists joined there.
    for (const Segment& segment : serviceScriptSegments()) segments.push_back(segment);
    // A further group of menu pages can follow this loop without changing a number already given,
    // but it has to stay ahead of kTestCard. After that table the nearest node at depth 2 is
    // testCard, and a page root at depth 3 would join it and not menuDeck.
    for (const Segment& segment : serviceSensorMenuSegments()) segments.push_back(segment);
    // Base 2 makes testCard a sibling of menuDeck, so rootDeck has the menus as card 0 and the
    // tests as card 1. testDeck lands on 1 + 2 = 3, which is why its cards need the 4 passed
    // below; the two numbers have to change together. testDeck must also stay the last node of its
    // table: with fallback listed after it, the pages at depth 4 would become children of
    // fallback.
    segments.push_back({kTestCard, 2});
    // The test deck's cards, each at the depth of a child of the deck.
    for (const Segment& segment : serviceTestSegments(4)) segments.push_back(segment);
    // The test pages close the list, so a segment appended here with a root at depth 4 would
    // become one more card of testDeck. The card numbers there count from 0 again: the four motor
    // cards take 0 to 3, and the lubrication card is 18.
    return segments;
}

}  // namespace

// Builds the description on the first call and returns the same object on each later one. The
// statics are set up in the order they are written, and the last one uses the two before it. No
// function called during that first call may call serviceScreen() again, because entering the
// initialization of a static from within itself is undefined behaviour in C++.
const Description& serviceScreen()
{
    // Static, as looks is, so that the data lives on whether the description copies the vectors or
    // only refers to them; a plain local would be gone after the first call. Statics are destroyed
    // in reverse order of construction, so description goes before the two lists it was made from.
    static const std::vector<Segment> segments = serviceSegments();
    // The lambda is called on the spot, which lets the list be gathered in loops and still be
    // const afterwards. One list serves all the pages, so a change to a shared look reaches beyond
    // the menus: the lubrication page, for instance, names ok, back, previousPage and nextPage
    // from kServiceLooks.
    static const std::vector<LookDef> looks = [] {
        // Copied first and in table order, in which a look named after "base" stands above the
        // look built on it. Take look=mainTile(2, AS0-2): menuTile supplies frame 4, the fill, the
        // picture AS0-2 and the label 2, then mainTile replaces the s0 label and so moves it from
        // L7/T0* to L7/C0*. The s2 state stays as menuTile has it.
        std::vector<LookDef> all(std::begin(kServiceLooks), std::end(kServiceLooks));
        // Looks of single pages follow the shared ones, so a base taken from kServiceLooks stands
        // earlier in the list here too. The loops append without comparing names, so a new look
        // needs a name that none of the joined lists has yet.
        for (const LookDef& look : serviceInfoLooks()) all.push_back(look);
        for (const LookDef& look : serviceSensorMenuLooks()) all.push_back(look);
        // Test pages hand in their looks with their cards, as kServiceMotorPages does with
        // kServiceMotorLooks. Since the list is built only once, a table handed in after the first
        // call of serviceScreen() would not get into it.
        for (const LookDef& look : serviceTestLooks()) all.push_back(look);
        return all;
    }();
    // The words are passed by address, so serviceWords() has to return a reference to an object
    // that outlives the description. Braces evaluate from left to right, so serviceWiring() runs
    // before serviceWords(), and both run after the two lists are complete.
    static const Description description{"service", segments, looks, serviceWiring(), &serviceWords()};
    return description;
}

// Takes the address of the function and not the finished description, so naming it here joins no
// tables. A reference to the description would force that work into static initialization, where
// the order between source files is unspecified and the page objects of the other files might not
// exist yet.
const CDescriptionRegistration kServiceRegistration(&serviceScreen);

}  // namespace UICZorva::screens
