/*
 * Describes the system-mode screen in constant tables: a deck with cards for threading, thread
 * cutting, the locked machine, the machine state and the update. The machine-state card holds an
 * inner deck of three pages, for observables, parameters and tracks, each with a list and a dialog
 * bar. The tables are partial trees that kSystemModeSegments joins in order, adding a base depth
 * to each, so moving a segment changes which panel its nodes belong to. Nodes refer to looks and
 * to other widgets by name, and mainWindowWords supplies the vocabulary. The finished description
 * is built once and announced through a registration object.
 */
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"

namespace UICZorva::screens {

namespace {

// $1 and $2 stand for the arguments a node gives with the look. scroll(SCROLLUP,
// SCROLL_UP_DISABLED) shows SCROLLUP in s0 and s2 and SCROLL_UP_DISABLED in s1. modelEntry(4) sets
// font f4 in s0 and s2, while s4 keeps f5 whatever the argument.
constexpr LookDef kSystemModeLooks[] = {
    {"root", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"animation", "s0: frame 1, back ANIMATION_100 at C0/C0"},
    {"screensaver", "s0: frame 1, fill (0,0,0), back SCREENSAVER at C0/C0"},
    // What the machine is doing, over the top of its picture ($1) and under the locked one.
    {"doing", "s0: frame 1, fill (40,44,54), label '$1' f4 (255,255,255) at C0/C0"},
    {"lockedText", "s0: frame 1, label '$1' f4 (255,255,255) at C0/C0"},
    // The entries of the observables ($1 the font of the normal and selected states) and of the tracks.
    {"modelEntry",
     "s0: frame 4, fill (192,192,192), content (model) at L4/C0*, value f$1 (0,0,0) at L7/C0*; "
     "s2: frame 6, fill (0,255,255), content (model) at L4/C0*, value f$1 (0,0,255) at L7/C0*; "
     "s4: frame 4, fill (0,255,0), content (model) at L4/C0*, value f5 (0,0,0) at L7/C0*"},
    {"delimiter", "s0: frame 2, fill (128,128,128)"},
    {"esc", "s0: frame 4, fill (164,164,164), back ESC at C0/C0; s2: frame 6, fill (128,255,255)"},
    {"scroll",
     "s0: frame 4, fill (255,153,187), content $1 at C0/C0; s1: content $2 at C0/C0; "
     "s2: frame 6, fill (128,255,255), content $1 at C0/C0"},
    {"modeKey",
     "s0: frame 4, fill (192,192,192), label '$1' f5 (0,0,0) at C0/C0*; s2: frame 6, fill (128,255,255), label '$1' f4 (0,0,0) at C0/C0"},
    {"pageKey",
     "s0: frame 4, fill (192,192,192), content $1 at C0/C0; s1: content $2 at C0/C0; "
     "s2: frame 6, fill (128,255,255), content $1 at C0/C0; s3: content $2 at C0/C0"},
    {"title", "s0: frame 1, label '$1' f4 (0,0,0) at C0/C0"},
    {"paramEntry",
     "s0: frame 4, fill (192,192,192), label 'Param' f4 (0,0,0) at L3/C0, value f4 (0,0,255) at R3/C0; "
     "s2: frame 4, fill (192,192,192), label 'Param' f4 (0,0,0) at L3/C0, value f4 (0,0,255) at R3/C0"},
    {"trackGraph", "s0: frame 2, fill (192,192,192), line (128,128,128)"},
    {"updatePicture", "s0: frame 1, back KMT_UPDA at C0/C0"},
    {"dot", "s0: frame 8, fill (0,0,255)"},
    {"hourglass", "s0: frame 1, back HOURGLASS_SMALL at C0/C0"},
};

// The keys of each page's dialog bar, at depth 1 under the bar.
constexpr Node kBar0Keys[] = {
    {1, "", "panel", 0, 0, 480, 1, "style=_delemiter look=delimiter"},
    {1, "esc0", "button", 415, 3, 60, 36, "style=esc look=esc click=close"},
    {1, "up0", "button", 307, 3, 38, 36, "style=scroll help=w0326 look=scroll(SCROLLUP, SCROLL_UP_DISABLED) repeat=1 scrollUpOf=observables"},
    {1, "down0", "button", 350, 3, 38, 36,
     "style=scroll help=w0219 look=scroll(SCROLLDOWN, SCROLL_DOWN_DISABLED) repeat=1 scrollDownOf=observables"},
    {1, "sew0", "button", 5, 3, 38, 36, "look=modeKey(SEW) click=systemMode(0, 0)"},
    {1, "src0", "button", 48, 3, 38, 36, "look=modeKey(SRC) click=systemMode(2, 0)"},
    {1, "next0", "button", 221, 3, 60, 36, "style=scroll look=pageKey(NEXT_PAGE_ENABLED, NEXT_PAGE_DISABLED) repeat=1 nav=pages:1"},
};
// The middle page, so the one bar with both page keys: previous goes to card 0 and next to card 2
// of the pages deck, counted from 0. The keys fill the width without touching: the title ends at
// 91 + 61 = 152 before the previous key at 156, which ends at 216 before the next key at 221. The
// scroll keys name the list "params", which comes later in the tree, so its id must match.
constexpr Node kBar1Keys[] = {
    {1, "", "panel", 0, 0, 480, 1, "style=_delemiter look=delimiter"},
    {1, "esc1", "button", 415, 3, 60, 36, "style=esc look=esc click=close"},
    {1, "up1", "button", 307, 3, 38, 36, "style=scroll help=w0326 look=scroll(SCROLLUP, SCROLL_UP_DISABLED) repeat=1 scrollUpOf=params"},
    {1, "down1", "button", 350, 3, 38, 36,
     "style=scroll help=w0219 look=scroll(SCROLLDOWN, SCROLL_DOWN_DISABLED) repeat=1 scrollDownOf=params"},
    {1, "sew1", "button", 5, 3, 38, 36, "look=modeKey(SEW) click=systemMode(0, 0)"},
    {1, "src1", "button", 48, 3, 38, 36, "look=modeKey(SRC) click=systemMode(2, 0)"},
    {1, "", "panel", 91, 3, 61, 36, "look=title(Params)"},
    {1, "previous1", "button", 156, 3, 60, 36,
     "style=scroll look=pageKey(PREVIOUS_PAGE_ENABLED, PREVIOUS_PAGE_DISABLED) repeat=1 nav=pages:0"},
    {1, "next1", "button", 221, 3, 60, 36, "style=scroll look=pageKey(NEXT_PAGE_ENABLED, NEXT_PAGE_DISABLED) repeat=1 nav=pages:2"},
};
// The last page has a previous key to card 1 and no next key. Its wider title uses the room in
// front: 88 + 67 = 155, one pixel short of the key at 156.
constexpr Node kBar2Keys[] = {
    {1, "", "panel", 0, 0, 480, 1, "style=_delemiter look=delimiter"},
    {1, "esc2", "button", 415, 3, 60, 36, "style=esc look=esc click=close"},
    {1, "up2", "button", 307, 3, 38, 36, "style=scroll help=w0326 look=scroll(SCROLLUP, SCROLL_UP_DISABLED) repeat=1 scrollUpOf=tracks"},
    {1, "down2", "button", 350, 3, 38, 36,
     "style=scroll help=w0219 look=scroll(SCROLLDOWN, SCROLL_DOWN_DISABLED) repeat=1 scrollDownOf=tracks"},
    {1, "sew2", "button", 5, 3, 38, 36, "look=modeKey(SEW) click=systemMode(0, 0)"},
    {1, "src2", "button", 48, 3, 38, 36, "look=modeKey(SRC) click=systemMode(2, 0)"},
    {1, "previous2", "button", 156, 3, 60, 36,
     "style=scroll look=pageKey(PREVIOUS_PAGE_ENABLED, PREVIOUS_PAGE_DISABLED) repeat=1 nav=pages:1"},
    {1, "", "panel", 88, 3, 67, 36, "look=title('TR_XX_PARAMS Tracks')"},
};

// One bar row used three times, once on each page. It has no id, so the repeats do not clash,
// whereas the keys on it carry the page number in theirs. It covers 230 to 272, the bottom of the
// display; the lists end at 229.
constexpr Node kDialogBar[] = {{0, "", "panel", 0, 230, 480, 42, "style=_dialogbar look=plain"}};

// The cards of "modes" carry explicit numbers, so their place in the tree does not matter: card
// 104 in kUpdate comes after card 170. The table stops inside page 0, after its list, and the next
// segment at base depth 5 therefore becomes the list's sibling under page0. The list's scroll=6
// equals its six entry buttons; change both together. The entries end at 181 + 36 = 217 of its 227
// pixels.
constexpr Node kTop[] = {
    {0, "root", "panel", 0, 0, 480, 272, "model=wallpaper look=root"},
    {1, "modes", "deck", 0, 0, 480, 272, "model=subMode style=default mode=1 look=plain"},
    {2, "threading", "panel", 0, 0, 480, 272, "look=animation card=146"},
    {3, "threadingText", "panel", 0, 0, 480, 40, "look=doing('Threading the needle')"},
    {2, "cutThread", "panel", 0, 0, 480, 272, "look=animation card=151"},
    {3, "cutThreadText", "panel", 0, 0, 480, 40, "look=doing('Cutting the thread')"},
    {2, "cutThreadAndRaise", "panel", 0, 0, 480, 272, "look=animation card=152"},
    {3, "cutThreadAndRaiseText", "panel", 0, 0, 480, 40, "look=doing('Cutting the thread and raising the presser foot')"},
    {2, "locked", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=screensaver card=158"},
    {3, "lockedText", "panel", 0, 212, 480, 40, "look=lockedText('The machine is locked')"},
    {2, "machineState", "panel", 0, 0, 480, 272, "look=plain card=170"},
    {3, "pages", "deck", 0, 0, 480, 272, "look=plain"},
    {4, "page0", "panel", 0, 0, 480, 272, "look=plain"},
    {5, "observables", "list", 5, 2, 470, 227, "model=observables style=list scroll=6 look=plain"},
    {6, "", "button", 0, 0, 470, 36, "look=modelEntry(5)"},
    {6, "", "button", 0, 36, 470, 36, "look=modelEntry(5)"},
    {6, "", "button", 0, 73, 470, 36, "look=modelEntry(5)"},
    {6, "", "button", 0, 109, 470, 36, "look=modelEntry(5)"},
    {6, "", "button", 0, 145, 470, 36, "look=modelEntry(5)"},
    {6, "", "button", 0, 181, 470, 36, "look=modelEntry(5)"},
};

// Separate from kParams because the dialog bar and its keys are inserted between the page and its
// list.
constexpr Node kPage1[] = {{0, "page1", "panel", 0, 0, 480, 272, "look=plain"}};

// Twelve entries of 18 pixels, matching scroll=12, take the same height as the six of 36 on page
// 0: the last ends at 199 + 18 = 217. At base depth 5 the list lies under page1 and its entries at
// depth 6.
constexpr Node kParams[] = {
    {0, "params", "list", 5, 2, 470, 227, "model=paramList style=list scroll=12 look=plain"},
    {1, "", "button", 0, 0, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 18, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 36, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 54, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 73, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 91, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 109, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 127, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 145, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 163, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 181, 470, 18, "look=paramEntry"},
    {1, "", "button", 0, 199, 470, 18, "look=paramEntry"},
};

// Nine entries, matching scroll=9, listed column by column: three rows at 0, 19 and 39 for each of
// the columns at 0, 157 and 313. The last column ends at 313 + 156 = 469, inside the list's 471
// pixels. The list itself ends at 170 + 59 = 229, level with those of the other pages.
constexpr Node kPage2[] = {
    {0, "page2", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "tracks", "list", 5, 170, 471, 59, "model=paramTracker style=list scroll=9 look=plain"},
    {2, "", "button", 0, 0, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 0, 19, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 0, 39, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 157, 0, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 157, 19, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 157, 39, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 313, 0, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 313, 19, 156, 19, "look=modelEntry(4)"},
    {2, "", "button", 313, 39, 156, 19, "look=modelEntry(4)"},
};

// Draws from the same model word as the tracks list and sits above it: 4 + 165 = 169, one pixel
// before the list starts at 170.
constexpr Node kGraph[] = {{0, "graph", "panel", 5, 4, 470, 165, "model=paramTracker look=trackGraph"}};

// At base depth 2 this becomes a further card of the "modes" deck. The dots deck changes cards by
// itself: one card has its dot at the left edge, the other at 47, which ends at 47 + 13 = 60, the
// deck's full width. The alternation looks like one dot jumping from side to side.
constexpr Node kUpdate[] = {
    {0, "update", "panel", 0, 0, 480, 272, "look=plain card=104"},
    {1, "", "panel", 259, 84, 64, 77, "look=updatePicture"},
    {1, "dots", "deck", 206, 126, 60, 14, "autoCycle=16 look=plain"},
    {2, "", "panel", 0, 0, 60, 14, "look=plain"},
    {3, "dotLeft", "panel", 0, 0, 13, 12, "kitid=1 look=dot"},
    {2, "", "panel", 0, 0, 60, 14, "look=plain"},
    {3, "dotRight", "panel", 47, 0, 13, 12, "kitid=1 look=dot"},
    {1, "", "panel", 165, 114, 38, 36, "look=hourglass"},
};

// Page 0 has its list before its dialog bar, page 1 its bar before its list, page 2 its list,
// bar and graph.
constexpr Segment kSystemModeSegments[] = {
    {kTop},          {kDialogBar, 5}, {kBar0Keys, 5}, {kPage1, 4}, {kDialogBar, 5}, {kBar1Keys, 5}, {kParams, 5},
    {kPage2, 4},     {kDialogBar, 5}, {kBar2Keys, 5}, {kGraph, 5}, {kUpdate, 2},
};

}  // namespace

const Description& systemModeScreen()
{
    // Created on the first call and then shared; it refers to the constant tables above. The
    // wiring list is empty because the clicks, scroll links and page switches are written in the
    // nodes themselves.
    static const Description description{"systemMode", kSystemModeSegments, kSystemModeLooks, {}, &mainWindowWords()};
    return description;
}

// Its constructor runs at program start and receives the function's address, not the description,
// so registering does not by itself require mainWindowWords to be ready.
const CDescriptionRegistration kSystemModeRegistration(&systemModeScreen);

}  // namespace UICZorva::screens
