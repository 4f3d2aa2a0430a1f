/*
 * Describes the service info pages and the script pages as flat rows of data: a depth, an id, a
 * widget kind, a rectangle and a text of attributes. A row belongs to the nearest row above it
 * with a smaller depth, so the order of rows fixes both the nesting and the number of each deck
 * card. The hand-written pages are constant tables, while the repetitive readout rows are
 * generated once from caption and parameter tables. The segment functions at the end join the
 * tables and give each a base depth, and the looks table supplies appearances that the attributes
 * name.
 */
#include "ui/UICZorva/screens/ServiceInfoPages.h"

#include <deque>
#include <string>

namespace UICZorva::screens {

namespace {

// Each look is a name and a text of one or more states, each state with its own frame, colours and
// contents. A row picks one with look=name(arguments), and $1, $2 and so on take the arguments in
// order: stickButton(STORE, 255, 0, 0) puts STORE beside the memory stick with 255,0,0 as its
// transparent colour. The names are matched as text, so renaming a look means changing the rows
// that use it. State s1 occurs only in the scroll key looks, with their disabled pictures.
constexpr LookDef kServiceInfoLooks[] = {
    // The menu card.
    {"infoMenuCard", "s0: frame 1; s2: frame 2, fill (255,255,0), line (0,0,0); s4: frame 2, fill (255,0,0), line (0,0,0)"},
    {"infoActiveTile", "s0: frame 4, fill (255,255,0); s2: frame 6; s4: frame 4"},
    {"infoLogTile",
     "s0: frame 4, fill (255,255,0), label 'j' f5 (34,106,255) at L7/T0*; s2: frame 6, label 'j' f5 (0,255,0) at L7/T0*"},
    {"infoLogCaption", "s0: frame 1, label 'Log' f5 (0,0,0) at C0/C0*"},
    // "1g Save- Load Settings".
    {"settingsCommand", "s0: frame 4, fill (255,255,0), label '$1' f5 (0,0,0) at C0/C0*; s2: frame 6, fill (0,255,255), label '$1' f4 (0,0,0) at C0/C0"},
    {"saveLoadBadge", "s0: frame 2, fill (255,255,0), back STORE at C0/C0, label 'g' f5 (34,106,255) at L7/T0*"},
    // The log page.
    {"logEntry",
     "s0: frame 2, fill (192,192,192), line (0,0,0), value f4 (0,0,0) at L3/C0*; "
     "s2: frame 2, fill (255,128,0), line (0,0,0), value f4 (0,0,0) at L3/C0*; "
     "s4: frame 2, fill (255,0,0), line (0,0,0), value f4 (0,0,0) at L3/C0*"},
    {"logUp",
     "s0: frame 4, fill (192,192,192), content SCROLLUP at C0/C0; s1: frame 5, content SCROLL_UP_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content SCROLLUP at C0/C0"},
    {"logDown",
     "s0: frame 4, fill (192,192,192), content SCROLLDOWN at C0/C0; s1: frame 5, content SCROLL_DOWN_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content SCROLLDOWN at C0/C0"},
    // $1 the picture right of the memory stick, $2 to $4 its transparent colour.
    {"stickButton",
     "s0: frame 4, fill (192,192,192), back MEMORYSTICK at L6/C0*, content $1 ($2,$3,$4) at R9/C0; "
     "s2: frame 6, fill (128,255,255), back MEMORYSTICK at L6/C0*, content $1 ($2,$3,$4) at R9/C0"},
    // The dealer and customer pages; $1 the field's caption picture.
    {"personalBadge", "s0: frame 1, back AS1-I at C0/C0"},
    {"dataField",
     "s0: frame 4, fill (192,192,192), back $1 at L7/C0*, value f4 (0,0,255) at L15/C0*; "
     "s2: frame 6, fill (128,255,255), back $1 at L15/C0*, value f4 (0,0,255) at L15/C0*"},
    {"resetLanguage",
     "s0: frame 4, label 'Reset Language: ' f4 (0,0,0) at L4/C0*, value f4 (0,0,0) at L7/C0*; "
     "s2: frame 6, label 'Reset Language: ' f4 (0,0,0) at L4/C0*, value f4 (0,0,0) at L7/C0*"},
    // "1a) Information".
    {"purchaseDate",
     "s0: frame 4, fill (255,255,0), label 'Purchase Date [MMDDYYYY]' f4 (0,0,0) at L15/C0*, value f4 (0,0,255) at L15/C0*; "
     "s2: frame 6, fill (128,255,255), label 'Purchase Date [MMDDYYYY]' f4 (0,0,0) at L15/C0*, value f4 (0,0,255) at L15/C0*"},
    {"languageReadout", "s0: frame 7, line (128,128,128), label 'Language:' f4 (0,0,0) at L15/C0*, value f4 (0,0,255) at L15/C0*"},
    // The readout pages; $1 the caption, $1 the note's number.
    {"readoutRow", "s0: frame 7, line (128,128,128), label '$1' f4 (0,0,0) at L7/C0*, value f4 (0,0,0) at L15/C0*"},
    {"techNote",
     "s0: frame 4, fill (255,255,0), label '$1:' f4 (0,0,0) at L7/C0*, value f4 (0,0,0) at L7/C0*; "
     "s2: frame 6, fill (128,255,255), label '$1:' f4 (0,0,0) at L7/C0*, value f4 (0,0,0) at L15/C0*"},
    // The script pages.
    {"scriptPage", "s0: frame 1, fill (255,255,0)"},
    {"scriptBack", "s0: frame 4, fill (164,164,164), back ESC at C0/C0; s2: frame 6, fill (128,255,255)"},
    {"serviceScriptEntry",
     "s0: frame 4, fill (192,192,192), content (model) at L4/C0*, value f5 (0,0,0) at L7/C0*; "
     "s2: frame 6, fill (0,255,255), content (model) at L4/C0*, value f5 (0,0,255) at L7/C0*; "
     "s4: frame 4, fill (0,255,0), content (model) at L4/C0*, value f5 (0,0,0) at L7/C0*"},
    {"scriptUp",
     "s0: frame 4, fill (255,153,187), content SCROLLUP at C0/T13; s1: frame 5, content SCROLL_UP_DISABLED at C0/T13; "
     "s2: frame 6, fill (128,255,255), content SCROLLUP at C0/T13"},
    {"scriptDown",
     "s0: frame 4, fill (255,153,187), content SCROLLDOWN at C0/B13; s1: frame 5, content SCROLL_DOWN_DISABLED at C0/B13; "
     "s2: frame 6, fill (128,255,255), content SCROLLDOWN at C0/B13"},
    {"archiveCaption", "s0: frame 1, label '$1' f5 (0,0,0) at L0/C0*"},
    {"selectedScript", "s0: frame 2, fill (192,192,192), line (0,0,0), content (model) at L4/C0*, value f5 (0,0,0) at C0/C0*"},
    {"scriptStartStop", "s0: frame 4, fill (192,192,192), back (none) at C0/C0; s2: frame 6, fill (128,255,255), back (none) at C0/C0"},
    {"notImplemented", "s0: frame 1, fill (192,192,192), label 'Not Yet Implemented!' f5 (255,0,0) at C0/C0*"},
};

// Card 4 of the service menu deck: the page and its deck, then card 0, the menu. The menu has
// no show action: opening it leaves the sub-mode as it is.
constexpr Node kServiceInfoMenu[] = {
    {0, "infoPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "infoDeck", "deck", 0, 0, 482, 272, "status look=plain"},
    {2, "infoMenu", "panel", 0, 0, 482, 272, "status look=infoMenuCard"},
    {3, "", "button", 378, 160, 84, 56, "look=infoActiveTile"},
    {3, "", "button", 288, 160, 84, 56, "look=emptyTile"},
    {3, "info_a", "button", 18, 42, 84, 56, "look=unlinedTile(a, AS1-A)"},
    {3, "info_b", "button", 108, 42, 84, 56, "look=unlinedTile(b, AS1-B)"},
    {3, "info_c", "button", 198, 42, 84, 56, "look=unlinedTile(c, AS1-C)"},
    {3, "info_d", "button", 288, 42, 84, 56, "look=unlinedTile(d, AS1-D)"},
    {3, "info_j", "button", 378, 101, 84, 56, "status look=infoLogTile"},
    {4, "", "panel", 14, 13, 57, 29, "look=infoLogCaption"},
    {3, "info_f", "button", 18, 101, 84, 56, "look=unlinedTile(f, AS1-F) click=srcMode(24)"},
    {3, "info_h", "button", 198, 101, 84, 56, "look=unlinedTile(h, AS1-H)"},
    {3, "info_i", "button", 288, 101, 84, 56, "look=unlinedTile(i, AS1-I)"},
    {3, "", "button", 18, 160, 84, 56, "look=emptyTile"},
    {3, "", "button", 108, 160, 84, 56, "look=emptyTile"},
    {3, "", "button", 198, 160, 84, 56, "look=emptyTile"},
    {3, "info_e", "button", 378, 42, 84, 56, "look=activeLetterTile(e, SRC_4T)"},
    {3, "infoTitle", "panel", 18, 6, 444, 30, "look=title('1 Service Info')"},
    {3, "infoBack", "button", 402, 222, 60, 44, "look=back"},
    {3, "", "button", 108, 101, 84, 56, "look=emptyTile"},
};

// Cards 1 to 5 of the service info deck.
constexpr Node kServiceInfoCards[] = {
    // Card 1, "1g Save- Load Settings": reached by no widget; its one-card deck holds the page.
    {0, "saveLoad", "panel", 0, 0, 482, 272, "status look=plain"},
    {1, "saveLoadDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "saveLoadPage", "panel", 0, 0, 480, 272, "status look=plain show=srcMode(1)"},
    {3, "saveLoadBack", "button", 410, 228, 60, 41, "look=steadyBack"},
    {3, "saveSettings", "button", 18, 71, 441, 46, "look=settingsCommand('Save the customer settings') click=srcMode(20)"},
    {3, "loadSettings", "button", 18, 130, 441, 46, "look=settingsCommand('Load the customer settings') click=srcMode(21)"},
    {3, "saveLoadBadge", "panel", 198, 213, 83, 53, "look=saveLoadBadge"},
    {3, "", "panel", 15, 9, 450, 35, "look=title('1g Save- Load Settings')"},
    // Card 2, the log: each showing takes a new snapshot of the trace.
    {0, "logPage", "panel", 0, 0, 482, 272, "status look=plain show=traceSnapshot"},
    {1, "logList", "list", 5, 3, 471, 218, "model=traceLog status scroll=6 look=plain"},
    {2, "logEntry0", "button", 0, 0, 471, 37, "look=logEntry"},
    {2, "logEntry1", "button", 0, 36, 471, 37, "look=logEntry"},
    {2, "logEntry2", "button", 0, 72, 471, 37, "look=logEntry"},
    {2, "logEntry3", "button", 0, 108, 471, 37, "look=logEntry"},
    {2, "logEntry4", "button", 0, 144, 471, 37, "look=logEntry"},
    {2, "logEntry5", "button", 0, 180, 471, 37, "look=logEntry"},
    {1, "logUp", "button", 240, 222, 60, 44, "help=w0326 look=logUp repeat=1 scrollUpOf=logList"},
    {1, "logDown", "button", 309, 222, 60, 44, "help=w0219 look=logDown repeat=1 scrollDownOf=logList"},
    {1, "logBack", "button", 402, 222, 60, 44, "look=steadyBack"},
    {1, "logStick", "button", 6, 222, 141, 44, "look=stickButton(STORE, 255, 0, 0) click=traceWrite"},
    // Card 3, "1i) Dealer Information".
    {0, "dealerPage", "panel", 0, 0, 482, 272, "status look=plain"},
    {1, "dealerBack", "button", 402, 222, 60, 44, "look=back"},
    {1, "", "panel", 18, 6, 444, 30, "look=title('1i) Dealer Information')"},
    {1, "", "panel", 5, 222, 62, 44, "look=personalBadge"},
    {1, "dealerFile", "button", 78, 222, 141, 44, "look=stickButton(FOLDER_SMALL, 255, 255, 255) click=dealerFile"},
    {1, "", "panel", 6, 26, 467, 199, "status look=plain"},
    {2, "dealer1", "button", 0, 13, 467, 44, "model=param(284) help=w4705 look=dataField(DEALERFIRSTNAME) click=editParam(284)"},
    {2, "dealer2", "button", 0, 58, 467, 44, "model=param(285) help=w4706 look=dataField(DEALERLASTNAME) click=editParam(285)"},
    {2, "dealer3", "button", 0, 103, 467, 44, "model=param(286) help=w4707 look=dataField(DEALERTELEPHONENUMBER) click=editParam(286)"},
    {2, "dealer4", "button", 0, 148, 467, 44, "model=param(287) help=w4708 look=dataField(DEALERMOBILENUMBER) click=editParam(287)"},
    // Card 4, "1h) Customer Information": the dealer's captions and help topics.
    {0, "customerPage", "panel", 0, 0, 482, 272, "status look=plain"},
    {1, "customerBack", "button", 402, 222, 60, 44, "look=back"},
    {1, "", "panel", 18, 6, 445, 30, "look=title('1h) Customer Information')"},
    {1, "", "panel", 5, 222, 62, 44, "look=personalBadge"},
    {1, "", "panel", 6, 26, 467, 199, "status look=plain"},
    {2, "customer1", "button", 0, 13, 467, 44, "model=param(486) help=w4705 look=dataField(DEALERFIRSTNAME) click=editParam(486)"},
    {2, "customer2", "button", 0, 58, 467, 44, "model=param(487) help=w4706 look=dataField(DEALERLASTNAME) click=editParam(487)"},
    {2, "customer3", "button", 0, 103, 467, 44, "model=param(488) help=w4707 look=dataField(DEALERTELEPHONENUMBER) click=editParam(488)"},
    {2, "customer4", "button", 0, 148, 467, 44, "model=param(489) help=w4708 look=dataField(DEALERMOBILENUMBER) click=editParam(489)"},
    {1, "resetLanguage", "button", 77, 222, 279, 44, "model=param(138) look=resetLanguage click=resetLanguage"},
    // Card 5, "1a) Information".
    {0, "informationPage", "panel", 0, 0, 482, 272, "status look=plain"},
    {1, "informationBack", "button", 402, 222, 60, 44, "look=back"},
    {1, "", "panel", 18, 6, 444, 30, "look=title('1a) Information')"},
    {1, "", "panel", 6, 44, 467, 113, "status look=plain"},
    {2, "purchaseDate", "button", 0, 52, 467, 46, "model=param(453) help=w4706 look=purchaseDate click=editParam(453)"},
    {2, "language", "panel", 0, 0, 467, 46, "model=param(138) help=w4705 look=languageReadout"},
};

// A readout row: caption, parameter, y and width; x is the page's.
struct CInfoRow {
    // Goes between single quotes in the row's attributes as it stands, with no escaping, so a
    // single quote inside it would break up the attribute text.
    const char* caption;
    // Serves twice, as the model, param(454), and as the end of the row's id, versions454. Two
    // rows with the same prefix and parameter would therefore get the same id.
    int parameter;
    // Counted from the parent the rows are added under. The version rows lie in a panel at y 38,
    // so their 1 is 39 on the page; the other tables hold page positions.
    int y;
    // The default suits rows at x 6, ending at 6 + 467 = 473 of the page's 482. Rows level with
    // the back key need a smaller width.
    int width = 467;
};

// Table order is display order and does not follow the parameter numbers: memory, 457, stands
// before flash, 456. The last row ends at 152 + 28 = 180, inside the 185 high panel that holds
// them.
constexpr CInfoRow kVersionRows[] = {
    {"Version Software:", 454, 1},        {"Version Bootloader:", 455, 31},       {"Memory KB:", 457, 62},
    {"Flash KB:", 456, 92},               {"KMT Application Version:", 445, 122}, {"EMB Application Version:", 449, 152},
};
// Manual, 473, stands before automated, 472, so the parameters cannot be counted up from the first
// row. The rows fit between the title, which ends at 36, and the back key at 222: the first starts
// at 39 and the last ends at 159 + 28 = 187.
constexpr CInfoRow kTimeRows[] = {
    {"Time Power On:", 468, 39}, {"Time Standby:", 469, 69}, {"Time Working:", 470, 99}, {"Time Manual:", 473, 129}, {"Time Automated:", 472, 159},
};
// Uses the same five y values as the operation times. Manual again precedes automated, 477 before
// 476, and the last two counters, 490 and 491, lie outside the number run of the others.
constexpr CInfoRow kStitchRows[] = {
    {"Stitches Total:", 474, 39},
    {"Stitches Manual:", 477, 69},
    {"Stitches Automated:", 476, 99},
    {"Stitches since last Lubrication:", 490, 129},
    {"Stitches since last Service:", 491, 159},
};
// Six rows must fit above the two low rows, so they are 29 apart instead of 30: the last ends at
// 184 + 28 = 212, just before the low rows begin at 213. Parameter 445 is also a version row; the
// page prefixes keep the ids apart, as versions445 and kmt445.
constexpr CInfoRow kKmtRows[] = {
    {"Product Number:", 441, 39},   {"Serial Number:", 442, 68},       {"Production Date:", 443, 97},
    {"Hardware Revision:", 448, 126}, {"Bootloader Version:", 444, 155}, {"Application Version:", 445, 184},
};
// These rows lie level with the back key, which starts at x 402 and covers y 222 to 266. From x 6
// a width of 384 ends at 390 and leaves the key free, where the default 467 would reach 473 and
// overlap it.
constexpr CInfoRow kKmtLowRows[] = {{"Sensor Resolution X:", 446, 213, 384}, {"Sensor Resolution Y:", 447, 242, 384}};

// The generated rows and the texts they point to, made once.
class CInfoTable {
public:
    // Appends one row and keeps its own copies of the id and the attributes, because the node
    // takes bare pointers and callers pass temporaries. The kind is not copied, so it must be a
    // string literal or otherwise outlive the table. Add a parent before its children, since
    // nesting is expressed by depth and order alone.
    void add(int depth, const std::string& id, const char* kind, int x, int y, int w, int h, const std::string& attrs)
    {
        // The node keeps this c_str() pointer, so the string must not move afterwards. Adding to
        // the end of a deque leaves its existing elements in place. A vector would move its
        // strings when it grows, and a short text stored inside the string object itself would
        // then leave the node with a dangling pointer.
        const char* kept = m_texts.emplace_back(attrs).c_str();
        const char* keptId = m_texts.emplace_back(id).c_str();
        // The casts narrow without a check: a depth has to fit in 8 signed bits and positions and
        // sizes in 16. Pages of 482 by 272 stay far below that limit.
        m_nodes.push_back({std::int8_t(depth), keptId, kind, std::int16_t(x), std::int16_t(y), std::int16_t(w), std::int16_t(h), kept});
    }
    // Each row's id is the page's prefix and the parameter.
    void rows(int depth, int x, const char* prefix, std::span<const CInfoRow> rows)
    {
        for (const CInfoRow& row : rows) {
            const std::string p = std::to_string(row.parameter);
            // The first version row becomes id versions454 with the attributes model=param(454)
            // look=readoutRow('Version Software:'). The height of 28 is fixed here, so y values in
            // a row table must be at least 28 apart to avoid overlap.
            add(depth, prefix + p, "panel", x, row.y, row.width, 28, "model=param(" + p + ") look=readoutRow('" + row.caption + "')");
        }
    }
    // Repeats the position and look of the back keys on the dealer, customer and information
    // pages, so the key stays in one place from page to page. Change them together.
    void back(int depth, const std::string& id)
    {
        add(depth, id, "button", 402, 222, 60, 44, "look=back");
    }
    // The width is passed in because the pages use 444 or 445. The text is quoted unescaped, as
    // the row captions are.
    void title(int depth, int w, const char* text) { add(depth, "", "panel", 18, 6, w, 30, std::string("look=title('") + text + "')"); }
    // A view into m_nodes, valid only until the next add, since a growing vector may move its
    // storage. The finished table is handed out as const, which rules out later adds.
    std::span<const Node> nodes() const { return m_nodes; }

private:
    // Holds two strings for each node, the attributes and then the id. A copied table would have
    // nodes that still point at the strings of the original, so pass the table by reference.
    std::deque<std::string> m_texts;
    std::vector<Node> m_nodes;
};

// Cards 6 to 9 of the service info deck: the versions deck (which keeps its card), the
// operation times, the stitch counters and the stitch regulator's sensor data.
const CInfoTable& serviceReadouts()
{
    // Built on the first call, and only once even if several threads call together. The table is
    // never deleted, so the pointers and spans taken from it stay valid until the program ends,
    // also while other static objects are being destroyed.
    static const CInfoTable* table = [] {
        auto* t = new CInfoTable;
        // The rows at depth 0 are the cards of the service info deck, and their order here gives
        // their numbers: versionsPage 6, timesPage 7, stitchesPage 8 and kmtPage 9. A page
        // inserted between them shifts the later ones.
        t->add(0, "versionsPage", "panel", 0, 0, 482, 272, "status look=plain");
        t->add(1, "versionsDeck", "deck", 0, 0, 480, 227, "status look=plain");
        t->add(2, "versionsCard", "panel", 0, 0, 480, 227, "status look=plain");
        t->title(3, 444, "1b) Versions");
        t->add(3, "", "panel", 8, 38, 467, 185, "status look=plain");
        t->rows(4, 0, "versions", kVersionRows);
        // Returning to depth 2 ends the versions card and opens the second card of versionsDeck.
        t->add(2, "techInfoCard", "panel", 0, 0, 480, 227, "status look=plain");
        t->title(3, 444, "1b) TechInfo");
        // Ten notes on parameters 458 to 467, in two columns of five. Note 7, for example, gets
        // parameter 457 + 7 = 464, x 243 because it is above 5, and y 42 + 35 * (6 % 5) = 77. The
        // right column ends at 243 + 233 = 476 and the lowest row at 182 + 34 = 216, inside the
        // card's 480 by 227.
        for (int note = 1; note <= 10; ++note) {
            const std::string p = std::to_string(457 + note);
            const int x = note <= 5 ? 5 : 243;
            const int y = 42 + 35 * ((note - 1) % 5);
            // The model and the click action get the same parameter, so a touch edits the very
            // text that the button shows.
            t->add(3, "note" + std::to_string(note), "button", x, y, 233, 34,
                   "model=param(" + p + ") look=techNote(" + std::to_string(note) + ") click=editParam(" + p + ")");
        }
        // The two paging keys and the back key sit at depth 1, beside the deck and not in one of
        // its cards, so one set serves both cards.
        t->add(1, "versionsPrevious", "button", 162, 222, 60, 44, "look=previousPage repeat=1");
        t->add(1, "versionsNext", "button", 252, 222, 60, 44, "look=nextPage repeat=1");
        t->back(1, "versionsBack");
        t->add(0, "timesPage", "panel", 0, 0, 482, 272, "status look=plain");
        // There is no inner panel on this page or the next two, so the rows are direct children of
        // the page and x 6 gives their margin.
        t->rows(1, 6, "times", kTimeRows);
        t->back(1, "timesBack");
        t->title(1, 445, "1c) Operation Times");
        t->add(0, "stitchesPage", "panel", 0, 0, 482, 272, "status look=plain");
        t->rows(1, 6, "stitches", kStitchRows);
        t->back(1, "stitchesBack");
        t->title(1, 445, "1d) Stitch Counter");
        t->add(0, "kmtPage", "panel", 0, 0, 482, 272, "status look=plain");
        t->rows(1, 6, "kmt", kKmtRows);
        t->back(1, "kmtBack");
        t->title(1, 444, "1e) KMT");
        // Shares the kmt prefix with the six rows above. Parameters 446 and 447 do not occur among
        // those, so the ids stay distinct.
        t->rows(1, 6, "kmt", kKmtLowRows);
        return t;
    }();
    return *table;
}

// Cards 5 to 7 of the service menu deck. Card 6 lists the shared script list, so its caption
// names the archive that list reads.
constexpr Node kServiceScriptCards[] = {
    {0, "scriptsPage", "panel", 0, 0, 480, 272, "status look=scriptPage show=srcMode(1)"},
    {1, "scriptsBack", "button", 410, 228, 60, 41, "look=scriptBack"},
    {1, "scriptsList", "list", 5, 2, 470, 221, "model=runScripts('servicescripts.zip') status scroll=4 look=plain"},
    {2, "scripts0", "button", 0, 2, 468, 51, "look=serviceScriptEntry"},
    {2, "scripts1", "button", 0, 56, 468, 51, "look=serviceScriptEntry"},
    {2, "scripts2", "button", 0, 109, 468, 51, "look=serviceScriptEntry"},
    {2, "scripts3", "button", 0, 163, 468, 51, "look=serviceScriptEntry"},
    {1, "scriptsUp", "button", 255, 228, 60, 41, "help=w0326 look=scriptUp repeat=1 scrollUpOf=scriptsList"},
    {1, "scriptsDown", "button", 327, 228, 60, 41, "help=w0219 look=scriptDown repeat=1 scrollDownOf=scriptsList"},
    {1, "", "panel", 11, 227, 186, 37, "look=archiveCaption('servicescripts.zip')"},
    {0, "sharedPage", "panel", 0, 0, 480, 272, "status look=scriptPage show=srcMode(1)"},
    {1, "sharedDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "sharedListCard", "panel", 0, 0, 480, 272, "status look=scriptPage show=srcMode(1)"},
    {3, "sharedBack", "button", 410, 227, 60, 41, "look=scriptBack"},
    {3, "sharedList", "list", 5, 2, 470, 221, "model=sharedScripts status scroll=4 look=plain"},
    {4, "shared0", "button", 0, 2, 468, 51, "look=serviceScriptEntry"},
    {4, "shared1", "button", 0, 56, 468, 51, "look=serviceScriptEntry"},
    {4, "shared2", "button", 0, 109, 468, 51, "look=serviceScriptEntry"},
    {4, "shared3", "button", 0, 163, 468, 51, "look=serviceScriptEntry"},
    {3, "sharedUp", "button", 255, 227, 60, 41, "help=w0326 look=scriptUp repeat=1 scrollUpOf=sharedList"},
    {3, "sharedDown", "button", 327, 227, 60, 41, "help=w0219 look=scriptDown repeat=1 scrollDownOf=sharedList"},
    {3, "", "panel", 5, 227, 246, 37, "look=archiveCaption('servicescripts.zip')"},
    {2, "runnerCard", "panel", 0, 0, 480, 272, "status look=scriptPage"},
    {3, "runnerBack", "button", 410, 227, 60, 41, "look=scriptBack"},
    {3, "runnerScript", "panel", 15, 121, 455, 79, "model=selectedScript look=selectedScript"},
    {3, "runnerStartStop", "valueButton", 198, 26, 75, 58, "model=scriptStartStop look=scriptStartStop"},
    {0, "notImplementedPage", "panel", 0, 0, 480, 272, "status look=notImplemented"},
    {1, "notImplementedBack", "button", 402, 222, 60, 44, "look=steadyBack"},
};

}  // namespace

std::vector<Segment> serviceInfoSegments()
{
    // The menu table starts at depth 3, which puts infoDeck, its depth 1 row, at 4 and the menu
    // card at 5. The other two tables start at 5 and so continue as cards of that same deck: the
    // menu is card 0, the constant pages 1 to 5 and the readouts 6 to 9. Another order would
    // renumber the cards, and another base depth would take them out of the deck.
    return {{kServiceInfoMenu, 3}, {kServiceInfoCards, 5}, {serviceReadouts().nodes(), 5}};
}

// Depth 3 is also the depth of infoPage, so the three pages here become its siblings, cards 5 to
// 7, when this segment follows the service info segments.
std::vector<Segment> serviceScriptSegments() { return {{kServiceScriptCards, 3}}; }

// Returns a view of the constant table, which exists for the whole run, so callers may keep it.
std::span<const LookDef> serviceInfoLooks() { return kServiceInfoLooks; }

}  // namespace UICZorva::screens
