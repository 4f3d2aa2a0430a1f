// A screen description read once into the form the builder runs (the compiled screen), and
// checked on the way: every problem names the window and the widget (its id, or "#N", its place
// in building order) and says what is wrong. A description with problems is never built.
//
// The checks: the kinds and attribute keys (and whether a key fits the kind), the depths
// (one root, no jumps), unique ids, looks (defined, readable, their arguments, their NAMEs
// in the bitmap tables), references (known words, arguments that fit the signature, widget ids
// that exist and, for the widget's own models and actions, are built before it, of the kind
// the word needs), value models where the kind needs one, help topics ("w" and four digits),
// decks (a card value used twice in selection modes 1 and 2, a card with children but without a
// look, which the deck would never show), lists (entries that are not buttons, a scroll step beyond the
// entries). validate also asks the words' own checks (the message names of sendMsg against
// the message factory), which need the program's registrations.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenLook.h"
#include "ui/UICZorva/screens/ScreenRef.h"

namespace UICZorva::screens {

class CVocabulary;

enum class CWidgetKind : std::uint8_t { Panel, Button, ValueButton, Deck, List, BarGraph, Html, Popup };

const char* kindWord(CWidgetKind kind);
// The framework class of the kind.
const char* kindClass(CWidgetKind kind);

struct CCompiledNode {
    const Node* source = nullptr;
    std::int32_t index = 0;
    std::int32_t depth = 0;
    std::int32_t parent = -1;
    std::int32_t childCount = 0;
    CWidgetKind kind = CWidgetKind::Panel;
    std::string id;
    std::int16_t x = 0, y = 0, w = 0, h = 0;
    // The look and how it was named; null without a look.
    const CLook* look = nullptr;
    std::string lookUse;
    std::optional<CRef> model;
    std::optional<CRef> enable;
    std::vector<CRef> click, show, hide, down;
    std::string help;
    std::string style;
    bool status = false;
    bool absorb = false;
    std::int32_t repeat = -1;
    bool release = false;
    std::optional<float> step;
    std::optional<float> fixed;
    bool reset = false;
    bool nowrap = false;
    std::int32_t mode = -1;
    std::int32_t autoCycle = 0;
    std::int32_t autoAdvance = 0;
    bool keepRange = false;
    std::int32_t scroll = -1;
    bool interactive = false, showDefault = false, alternate = false, band = false;
    std::int32_t marker = -1;
    std::optional<std::int32_t> card;
    std::int32_t kitId = 0;

    // The id, or "#N" for a node without one.
    std::string name() const;
};

class CCompiledScreen {
public:
    const Description* description = nullptr;
    const CVocabulary* vocabulary = nullptr;
    std::vector<CCompiledNode> nodes;
    // The nodes' wiring in node order, then the description's records.
    std::vector<CRef> wiring;
    std::vector<std::string> problems;

    bool ok() const { return problems.empty(); }
    // The node of the id (or "#N"), -1 for none.
    std::int32_t find(std::string_view id) const;

    // The looks the nodes use, one per distinct use.
    std::deque<CLook> looks;
    std::deque<std::string> lookUses;
};

// The compiled form of the description, made on first use and kept for the program's life.
const CCompiledScreen& compileScreen(const Description& description);
// Its problems plus, with wordChecks, those of the words' own checks.
std::vector<std::string> validateScreen(const Description& description, bool wordChecks);

// A look by its use ("menuTile(2, AS0-2)") among the description's and the common looks; the
// message says why not.
bool resolveLook(const Description& description, std::string_view use, CLook& look, std::string& error);

}  // namespace UICZorva::screens
