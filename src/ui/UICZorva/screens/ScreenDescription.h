// A screen description: the whole widget tree of one window as plain data, compiled into the
// program, never read from the data folder. The engine checks it (ScreenCompiler.h), builds
// the tree from it (ScreenBuilder.h) and dumps what it built (ScreenDump.h).
//
// Nodes come in building order: a parent before its children, each subtree complete before
// the next sibling. A row gives the depth (0 the root, a child one deeper than its parent),
// a stable id ("" for none; unique in the description, used by references and wiring), the
// kind, the rectangle relative to the parent, and the attributes:
//
//     {2, "tile2", "button", 168, 42, 144, 56, "look=menuTile(2, AS0-2) help=w4701 nav=menu:1"},
//
// Kinds: panel, button (CUIFActionButton), valueButton, deck (CUIFCardDeck), list, barGraph,
// html (CUIFHTMLPanel), popup (CUIFPopupPanel). The children of a deck are its cards in card
// order, the children of a list its entry buttons, the children of any other kind are added
// to it; a later sibling lies over an earlier one and gets the touch where they overlap. A deck
// shows a card only while the card draws something of its own or holds children, and a card
// needs a look for that (look=plain for a page that only holds its children).
//
// Attributes, "key=value" or a bare flag, separated by blanks (a value may hold blanks inside
// quotes or parentheses); references are written as ScreenRef.h says, looks as ScreenLook.h:
//     model=M        the model the widget is constructed with (default: its own)
//     look=L         a look of the description or of the common looks, L or L(args)
//     help=wNNNN     the context-help topic;  style=NAME  the visual style name
//     click=A show=A hide=A
//                    an action for that list; repeated keys append in order. Show actions
//                    run each time the widget is shown (added to a shown parent, its card
//                    becoming the current one), hide actions each time it is hidden: a page's
//                    "press" actions are its show actions, its "release" actions its hide
//                    actions. Click actions run only on buttons.
//     down=A         an action run when the pointer goes down on the widget (of any kind; the
//                    widget then takes the touches on it)
//     card=N         the widget's card value (selection modes 1 and 2 of its deck)
//     kitid=N        the kit id (bar-graph markers)
//     status         forces the kit status 0x8000 (given anyway to widgets with children, decks,
//                    lists and list entries)
//     absorb         the widget takes every touch on it (others let touches through, ScreenBuilder.h)
//     button, valueButton: repeat=0|1|2, release (clicks on release: clearStyleFlag8), enable=M
//     valueButton:   step=F, fixed=F (mode 1), reset (mode 2), nowrap
//     deck:          mode=0..3 (selection mode), autoCycle=TICKS, autoAdvance=TICKS, keepRange
//                    (the page model keeps its range: a model the deck does not own)
//     list:          scroll=N (entries per scroll)
//     barGraph:      interactive, showDefault, alternate, band, marker=KITID
//     wiring (done in node order after the whole tree exists, before the description's
//     wiring records): nav=DECK:N (after the widget's own click actions, show card N of DECK:
//     the deck's page model set to its minimum, read then, plus N), previousOf=DECK,
//     nextOf=DECK, scrollUpOf=LIST, scrollDownOf=LIST
//
// The builder adds the status bit, then help and style, the look, the switches, the actions,
// the card value, the children, and then adds the widget to its parent; a deck's page model
// gets the maximum minimum + cards - 1 right after its look (not with keepRange).
#pragma once

#include <cstdint>
#include <span>

namespace UICZorva::screens {

class CVocabulary;

struct Node {
    std::int8_t depth;
    const char* id;
    const char* kind;
    std::int16_t x;
    std::int16_t y;
    std::int16_t w;
    std::int16_t h;
    const char* attrs;
};

// A named look in the notation of ScreenLook.h.
struct LookDef {
    const char* name;
    const char* text;
};

// A run of nodes whose depths count from the given depth (the rows of one page, placed under
// the page's parent).
struct Segment {
    std::span<const Node> nodes;
    std::int8_t depth = 0;
};

struct Description {
    // The window's name in messages.
    const char* name;
    std::span<const Segment> segments;
    std::span<const LookDef> looks = {};
    // Wiring references (the wiring words of ScreenVocabulary.h), run in this order after the
    // nodes' own wiring.
    std::span<const char* const> wiring = {};
    // The window's words over the base vocabulary; null for the base one.
    const CVocabulary* vocabulary = nullptr;
};

// The looks every description may use: "plain" (frame style 1 and nothing else, a container
// that only shows its children) and "outline" (frame style 2 without colours).
std::span<const LookDef> commonLooks();

// The list of the program's descriptions, checked at start-up. A description's source file
// registers it with a start-up object:
//
//     const CDescriptionRegistration kGalleryRegistration(&galleryScreen);
using CDescriptionAccessor = const Description& (*)();

class CDescriptionRegistration {
public:
    explicit CDescriptionRegistration(CDescriptionAccessor accessor);
};

std::span<const CDescriptionAccessor> registeredDescriptions();

}  // namespace UICZorva::screens
