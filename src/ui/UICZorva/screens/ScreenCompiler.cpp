/*
 * Reads a screen description into a flat list of nodes with parents, looks, references and wiring,
 * and collects what is wrong with it as text instead of stopping. CScreenCompiler reads the nodes
 * first and checks them afterwards, as the checks need final child counts and the ids of later
 * nodes. References are checked against the signatures of the vocabulary's words, and looks are
 * resolved through their bases. compileScreen keeps its result for building, under a lock;
 * validateScreen compiles into a local screen, gives back the problems and can add the words' own
 * checks.
 */
#include "ui/UICZorva/screens/ScreenCompiler.h"

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"

namespace UICZorva::screens {

namespace {

// What the compiler knows of a widget kind: the word that descriptions write, the name of the
// framework class, and whether its model must be a value model.
struct CKindInfo {
    const char* word;
    const char* framework;
    bool valueModel;
};

// In the order of CWidgetKind: infoOf takes the kind's number as the position and readKind turns a
// position back into a kind, so a new kind goes to the same place in both.
constexpr CKindInfo kKindInfo[] = {
    {"panel", "CUIFPanel", false},          {"button", "CUIFActionButton", false}, {"valueButton", "CUIFValueButton", true},
    {"deck", "CUIFCardDeck", true},         {"list", "CUIFList", true},            {"barGraph", "CUIFBarGraph", true},
    {"html", "CUIFHTMLPanel", false},       {"popup", "CUIFPopupPanel", false},
};

const CKindInfo& infoOf(CWidgetKind kind)
{
    return kKindInfo[static_cast<std::size_t>(kind)];
}

bool isButtonKind(CWidgetKind kind)
{
    return kind == CWidgetKind::Button || kind == CWidgetKind::ValueButton;
}

// The text of a look argument as it is put in for "$n".
std::string lookArgText(const CRef& arg)
{
    // A call is written out with its arguments, so that it can be parsed again inside the look's
    // text.
    return arg.type == CRef::Type::Call ? arg.format() : arg.text;
}

// Resolves one use of a look, such as name(arg): find the definition, put the arguments into its
// text, split off a base, resolve the base by a call one level deeper, and merge the look's own
// body onto it. On false the reason is in error and look is not to be used.
bool resolveLookDepth(const Description& description, std::string_view use, CLook& look, std::string& error, int depth)
{
    CRef ref;
    // parseRef gives the reason in error when it fails; an empty error here means that the text
    // was read but is not a named reference.
    if (!parseRef(use, ref, error) || !ref.isNamed()) {
        if (error.empty()) error = "a look is named by a word";
        error = "look '" + std::string(use) + "': " + error;
        return false;
    }
    const LookDef* def = nullptr;
    // The description's own looks come first and the first match is kept, so a screen can replace
    // a common look by defining one of the same name.
    for (const auto& table : {description.looks, commonLooks()}) {
        for (const LookDef& candidate : table) {
            if (!def && ref.text == candidate.name) def = &candidate;
        }
    }
    if (!def) {
        error = "unknown look '" + ref.text + "'";
        return false;
    }
    std::vector<std::string> args;
    for (const CRef& arg : ref.args) args.push_back(lookArgText(arg));
    std::string text;
    // Done before the base is split off, so an argument can take part in the base's name as well.
    // body will point into text, which must not change from there on.
    if (!substituteLookArgs(def->text, args, text, error)) {
        error = "look '" + ref.text + "': " + error;
        return false;
    }
    std::string_view body;
    const std::string base = splitLookBase(text, body);
    if (base.empty()) {
        if (parseLook(text, look, error)) return true;
        error = "look '" + ref.text + "': " + error;
        return false;
    }
    // The first use has depth 0, so looks at depths 0 to 8 may name a base and one at depth 9 must
    // not. A circle is thus found by its length, and a chain of more bases than that is refused
    // with the same message.
    if (depth > 8) {
        error = "look '" + ref.text + "': its bases go round in a circle";
        return false;
    }
    // The base is given the look's own arguments: a use of outer(4, 7) whose base is inner
    // resolves inner(4, 7).
    std::string baseUse = base;
    if (!ref.args.empty()) {
        baseUse += "(";
        for (std::size_t i = 0; i < ref.args.size(); ++i) baseUse += (i ? ", " : "") + ref.args[i].format();
        baseUse += ")";
    }
    CLook baseLook;
    if (!resolveLookDepth(description, baseUse, baseLook, error, depth + 1)) return false;
    CLook patch;
    if (!parseLook(body, patch, error)) {
        error = "look '" + ref.text + "': " + error;
        return false;
    }
    look = CLook::merge(baseLook, patch);
    return true;
}

// Splits the attributes at blanks outside quotes and parentheses.
bool splitAttrs(std::string_view text, std::vector<std::string_view>& items, std::string& error)
{
    int depth = 0;
    char quote = 0;
    std::size_t start = std::string_view::npos;
    // Runs one step past the end with a blank in place of a character, so the last item is stored
    // like the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (quote) {
            if (c == '\\') {
                // Passes over the character after a backslash, so an escaped quote does not end
                // the text.
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        // A run of blanks stores nothing more, since start is unset after the first one. In
        // click=go('a b', 2) status the blanks inside the parentheses do not split, and two items
        // come out.
        if (c == ' ' && depth == 0) {
            if (start != std::string_view::npos) items.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
            continue;
        }
        if (start == std::string_view::npos) start = i;
        if (c == '\'' || c == '"') quote = c;
        if (c == '(') ++depth;
        // Stops at once, because with a negative depth the blanks that follow would no longer
        // split.
        if (c == ')' && --depth < 0) {
            error = "a ')' without its '('";
            return false;
        }
    }
    if (quote || depth != 0) {
        error = quote ? "a text without its closing quote" : "a '(' without its ')'";
        return false;
    }
    return true;
}

// Fills one CCompiledScreen from one description. A problem does not end the work: the node or
// reference at fault is noted and the rest is still read, so that one run lists as much as it can.
class CScreenCompiler {
public:
    CScreenCompiler(const Description& description, CCompiledScreen& out)
        : m_description(description), m_out(out),
          m_vocabulary(description.vocabulary ? *description.vocabulary : CVocabulary::base())
    {
        // The compiled screen keeps pointers to the description and the vocabulary, and the build
        // looks its words up there again, so both must live as long as the compiled screen is
        // used.
        m_out.description = &description;
        m_out.vocabulary = &m_vocabulary;
    }

    // Reading comes first in full, because checkNode needs child counts, the kinds of parents and
    // the ids of later nodes. Wiring from node attributes goes before the description's own
    // records, and the build runs it in that order.
    void run()
    {
        readNodes();
        for (CCompiledNode& node : m_out.nodes) checkNode(node);
        for (const auto& [index, wire] : m_nodeWiring) m_out.wiring.push_back(wire);
        for (const char* text : m_description.wiring) {
            CRef ref;
            std::string error;
            if (!parseRef(text ? text : "", ref, error)) {
                problem("wiring", "'" + std::string(text ? text : "") + "': " + error);
                // The record is left out of the list, and the problem noted keeps the screen from
                // being built.
                continue;
            }
            // Checked before the move below empties the reference; -1 lets a wiring step name any
            // node.
            checkRef(ref, 'r', -1, "wiring " + ref.text);
            m_out.wiring.push_back(std::move(ref));
        }
        for (const auto& [index, wire] : m_nodeWiring) {
            // Passed on so that a problem is reported under the node that wrote the attribute and
            // not as plain wiring.
            const std::string name = m_out.nodes[std::size_t(index)].name();
            checkRef(wire, 'r', -1, wire.text, &name);
        }
    }

private:
    void problem(const std::string& where, const std::string& message)
    {
        m_out.problems.push_back(std::string(m_description.name ? m_description.name : "(unnamed)") + ": " + where + ": " +
                                 message);
    }

    // Turns the flat list with depths into parents by keeping the path of open node indices:
    // depths 0, 1, 2, 1 give the parents -1, 0, 1, 0. A wrong depth is reported, and the node
    // still gets the last open node as its parent, or -1, so that reading can go on.
    void readNodes()
    {
        std::vector<std::int32_t> open;
        std::set<std::string> ids;
        // Kept for the program's life: room for exactly the nodes, not a doubled vector's.
        std::size_t count = 0;
        for (const Segment& segment : m_description.segments) count += segment.nodes.size();
        m_out.nodes.reserve(count);
        for (const Segment& segment : m_description.segments) {
            for (const Node& source : segment.nodes) {
                CCompiledNode node;
                node.source = &source;
                node.index = std::int32_t(m_out.nodes.size());
                // A segment's nodes count their depth from the segment: one at depth 1 in a
                // segment at depth 2 stands at 3.
                node.depth = segment.depth + source.depth;
                node.id = source.id ? source.id : "";
                node.x = source.x;
                node.y = source.y;
                node.w = source.w;
                node.h = source.h;
                const std::string where = node.name();
                if (!node.id.empty() && !ids.insert(node.id).second) problem(where, "the id is used twice");
                // find() takes a '#' with more text behind it for a node index and would not
                // compare it with the ids.
                if (!node.id.empty() && node.id[0] == '#') problem(where, "an id does not start with '#'");
                if (node.index == 0 && node.depth != 0) problem(where, "the first node is the root, at depth 0");
                if (node.index > 0 && node.depth <= 0) problem(where, "a second root (depth 0)");
                while (open.size() > std::size_t(std::max(node.depth, 0))) open.pop_back();
                if (node.depth > std::int32_t(open.size())) problem(where, "its depth jumps past its parent's children");
                node.parent = open.empty() ? -1 : open.back();
                if (node.parent >= 0) ++m_out.nodes[std::size_t(node.parent)].childCount;
                open.push_back(node.index);
                // The kind has to be known first: readAttrs decides by it which keys apply.
                readKind(node, source.kind);
                readAttrs(node, source.attrs ? source.attrs : "");
                m_out.nodes.push_back(std::move(node));
            }
        }
        if (m_out.nodes.empty()) problem("(root)", "the description has no nodes");
    }

    void readKind(CCompiledNode& node, const char* kind)
    {
        for (std::size_t i = 0; i < std::size(kKindInfo); ++i) {
            if (kind && std::string_view(kind) == kKindInfo[i].word) {
                node.kind = CWidgetKind(i);
                return;
            }
        }
        // The node keeps the kind it started with, and its attributes are still read against that
        // one.
        problem(node.name(), "unknown kind '" + std::string(kind ? kind : "") + "'");
    }

    // Whether the key applies to the node's kind (a problem otherwise).
    bool fits(const CCompiledNode& node, const std::string& key, std::initializer_list<CWidgetKind> kinds)
    {
        for (CWidgetKind kind : kinds) {
            if (node.kind == kind) return true;
        }
        problem(node.name(), "'" + key + "' does not apply to a " + kindWord(node.kind));
        return false;
    }

    bool readRef(const CCompiledNode& node, const std::string& key, std::string_view value, CRef& ref)
    {
        std::string error;
        if (parseRef(value, ref, error)) return true;
        problem(node.name(), key + "=" + std::string(value) + ": " + error);
        return false;
    }

    bool readNumber(const CCompiledNode& node, const std::string& key, std::string_view value, double& out, bool integer)
    {
        CScreenScanner scan(value);
        // The whole value must be a number, so 12px fails, and 3.5 fails where an integer is
        // wanted. The bound keeps the callers' casts to a 32-bit integer in range.
        if (scan.number(out) && scan.atEnd() && (!integer || out == std::trunc(out)) && std::fabs(out) < 1e9) return true;
        problem(node.name(), key + " takes " + (integer ? "an integer" : "a number") + ", not '" + std::string(value) + "'");
        return false;
    }

    // Writes a navigation or scroll attribute as a wiring reference, naming the node by its id or
    // as # and its index. nav has the node first, so nav=pages:3 on a node "ok" becomes nav(ok,
    // pages, 3); the other words have it last, so nextOf=pages becomes next(pages, ok).
    void addNodeWire(const CCompiledNode& node, const char* word, std::vector<CRef> args)
    {
        CRef self{CRef::Type::Word, node.id.empty() ? "#" + std::to_string(node.index) : node.id, 0.0, {}};
        CRef wire{CRef::Type::Call, word, 0.0, {}};
        if (std::string_view(word) == "nav") {
            wire.args.push_back(self);
            for (CRef& arg : args) wire.args.push_back(std::move(arg));
        } else {
            for (CRef& arg : args) wire.args.push_back(std::move(arg));
            wire.args.push_back(self);
        }
        m_nodeWiring.emplace_back(node.index, std::move(wire));
    }

    // Takes the items one by one through a chain of keys. A flag written with a value, such as
    // status=1, or a key that needs a value but has no '=', such as click, matches no branch and
    // ends as an unknown attribute. When a key comes twice the later value replaces the earlier
    // one, but the action keys and the wiring keys add up.
    void readAttrs(CCompiledNode& node, std::string_view text)
    {
        std::vector<std::string_view> items;
        std::string error;
        if (!splitAttrs(text, items, error)) {
            problem(node.name(), "attributes: " + error);
            // Without a sound split none of the node's attributes is read, so one message stands
            // for them all.
            return;
        }
        using K = CWidgetKind;
        for (std::string_view item : items) {
            const std::size_t eq = item.find('=');
            // With no '=' the position is npos and the whole item is the key. Only the first '='
            // splits, so a value may contain more of them.
            const std::string key(item.substr(0, eq));
            const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
            const bool flag = eq == std::string_view::npos;
            double number = 0.0;
            CRef ref;
            if (!flag && value.empty()) {
                problem(node.name(), "'" + key + "=' has no value");
            } else if (key == "model" && !flag) {
                // A popup is not among the kinds, as the builder gives it no model.
                if (fits(node, key, {K::Panel, K::Button, K::ValueButton, K::Deck, K::List, K::BarGraph, K::Html}) &&
                    readRef(node, key, value, ref))
                    node.model = std::move(ref);
            } else if (key == "look" && !flag) {
                node.lookUse = std::string(value);
            } else if (key == "help" && !flag) {
                node.help = std::string(value);
            } else if (key == "style" && !flag) {
                node.style = std::string(value);
            } else if ((key == "click" || key == "show" || key == "hide" || key == "down") && !flag) {
                if (readRef(node, key, value, ref))
                    (key == "click" ? node.click : key == "show" ? node.show : key == "hide" ? node.hide : node.down).push_back(ref);
            } else if (key == "card" && !flag) {
                if (readNumber(node, key, value, number, true)) node.card = std::int32_t(number);
            } else if (key == "kitid" && !flag) {
                if (readNumber(node, key, value, number, true)) node.kitId = std::int32_t(number);
            } else if (key == "status" && flag) {
                node.status = true;
            } else if (key == "absorb" && flag) {
                node.absorb = true;
            } else if (key == "repeat" && !flag) {
                if (fits(node, key, {K::Button, K::ValueButton}) && readNumber(node, key, value, number, true)) {
                    if (number < 0 || number > 2) problem(node.name(), "repeat is 0, 1 or 2");
                    node.repeat = std::int32_t(number);
                }
            } else if (key == "release" && flag) {
                if (fits(node, key, {K::Button, K::ValueButton})) node.release = true;
            } else if (key == "enable" && !flag) {
                if (fits(node, key, {K::Button, K::ValueButton}) && readRef(node, key, value, ref)) node.enable = std::move(ref);
            } else if ((key == "step" || key == "fixed") && !flag) {
                if (fits(node, key, {K::ValueButton}) && readNumber(node, key, value, number, false))
                    (key == "step" ? node.step : node.fixed) = float(number);
            } else if ((key == "reset" || key == "nowrap") && flag) {
                if (fits(node, key, {K::ValueButton})) (key == "reset" ? node.reset : node.nowrap) = true;
            } else if (key == "mode" && !flag) {
                if (fits(node, key, {K::Deck}) && readNumber(node, key, value, number, true)) {
                    if (number < 0 || number > 3) problem(node.name(), "a deck's selection mode is 0 to 3");
                    node.mode = std::int32_t(number);
                }
            } else if ((key == "autoCycle" || key == "autoAdvance") && !flag) {
                if (fits(node, key, {K::Deck}) && readNumber(node, key, value, number, true))
                    (key == "autoCycle" ? node.autoCycle : node.autoAdvance) = std::int32_t(number);
            } else if (key == "keepRange" && flag) {
                if (fits(node, key, {K::Deck})) node.keepRange = true;
            } else if (key == "scroll" && !flag) {
                if (fits(node, key, {K::List}) && readNumber(node, key, value, number, true)) node.scroll = std::int32_t(number);
            } else if ((key == "interactive" || key == "showDefault" || key == "alternate" || key == "band") && flag) {
                if (fits(node, key, {K::BarGraph})) {
                    (key == "interactive" ? node.interactive
                     : key == "showDefault" ? node.showDefault
                     : key == "alternate"   ? node.alternate
                                            : node.band) = true;
                }
            } else if (key == "marker" && !flag) {
                if (fits(node, key, {K::BarGraph}) && readNumber(node, key, value, number, true)) node.marker = std::int32_t(number);
            } else if (key == "nav" && !flag) {
                const std::size_t colon = value.rfind(':');
                double card = 0.0;
                // Split at the last colon: pages:3 gives the deck "pages" and the card 3. A value
                // that starts with its only colon names no deck and is refused.
                if (colon == std::string_view::npos || colon == 0 ||
                    !readNumber(node, key, value.substr(colon + 1), card, true)) {
                    problem(node.name(), "nav is DECK:CARD, not '" + std::string(value) + "'");
                } else {
                    addNodeWire(node, "nav",
                                {CRef{CRef::Type::Word, std::string(value.substr(0, colon)), 0.0, {}},
                                 CRef{CRef::Type::Number, std::string(value.substr(colon + 1)), card, {}}});
                }
            } else if ((key == "previousOf" || key == "nextOf" || key == "scrollUpOf" || key == "scrollDownOf") && !flag) {
                const char* word = key == "previousOf" ? "previous" : key == "nextOf" ? "next" : key == "scrollUpOf" ? "scrollUp" : "scrollDown";
                addNodeWire(node, word, {CRef{CRef::Type::Word, std::string(value), 0.0, {}}});
            } else {
                problem(node.name(), "unknown attribute '" + std::string(item) + "'");
            }
        }
    }

    // Gives the resolved look of a use, shared by the nodes that write exactly the same text;
    // lookUses and looks run side by side. A use that cannot be resolved is not remembered, so it
    // is reported for each node that has it, while an unknown bitmap NAME is reported only under
    // the first.
    const CLook* useLook(const CCompiledNode& node)
    {
        for (std::size_t i = 0; i < m_out.lookUses.size(); ++i) {
            if (m_out.lookUses[i] == node.lookUse) return &m_out.looks[i];
        }
        CLook look;
        std::string error;
        if (!resolveLook(m_description, node.lookUse, look, error)) {
            problem(node.name(), error);
            return nullptr;
        }
        for (const CLookAspect& aspect : look.aspects) {
            for (const CLookPicture* picture : {&aspect.back, &aspect.content}) {
                if (picture->kind == CLookPicture::Kind::Named && !isBitmapName(picture->name))
                    problem(node.name(), "look '" + node.lookUse + "': unknown bitmap NAME '" + picture->name + "'");
            }
        }
        m_out.lookUses.push_back(node.lookUse);
        m_out.looks.push_back(std::move(look));
        return &m_out.looks.back();
    }

    // Checks what only the complete node list can tell and resolves the node's look. Of the node
    // itself it changes only the look pointer.
    void checkNode(CCompiledNode& node)
    {
        const std::string where = node.name();
        if (!node.lookUse.empty()) node.look = useLook(node);
        const CCompiledNode* parent = node.parent >= 0 ? &m_out.nodes[std::size_t(node.parent)] : nullptr;
        if (parent && parent->kind == CWidgetKind::Deck && node.lookUse.empty() && node.childCount > 0)
            problem(where, "a card without a look is never shown, its children neither (give it look=plain)");
        if (parent && parent->kind == CWidgetKind::List && node.kind != CWidgetKind::Button)
            problem(where, "a list's entries are buttons");
        if (!node.help.empty() &&
            (node.help.size() != 5 || node.help[0] != 'w' || node.help.find_first_not_of("0123456789", 1) != std::string::npos))
            problem(where, "a help topic is 'w' and four digits, not '" + node.help + "'");
        // 'v' where the builder needs a value model for the kind, 'm' where any presentation model
        // will do.
        if (node.model) checkRef(*node.model, infoOf(node.kind).valueModel ? 'v' : 'm', node.index, "model");
        if (node.enable) checkRef(*node.enable, 'm', node.index, "enable");
        for (const auto* list : {&node.click, &node.show, &node.hide, &node.down}) {
            for (const CRef& ref : *list) checkRef(ref, 'a', node.index, "action");
        }
        // In these two modes the cards must have different values. A card without one counts as 0,
        // so two cards without a value already clash; the message names the first card that had
        // the value.
        if (node.kind == CWidgetKind::Deck && (node.mode == 1 || node.mode == 2)) {
            std::map<std::int32_t, std::string> seen;
            for (const CCompiledNode& card : m_out.nodes) {
                if (card.parent != node.index) continue;
                const std::int32_t value = card.card.value_or(0);
                const auto [it, fresh] = seen.emplace(value, card.name());
                if (!fresh)
                    problem(card.name(), "card value " + std::to_string(value) + " is used by " + it->second + " too in deck " + where);
            }
        }
        // An unset scroll counts as 1, so a list with a model needs at least one entry; scroll=4
        // with three entries is a problem.
        if (node.kind == CWidgetKind::List && node.model && std::max(node.scroll, 1) > node.childCount)
            problem(where, "a list scrolls by " + std::to_string(std::max(node.scroll, 1)) + " entries but has " +
                               std::to_string(node.childCount));
    }

    // what: 'm' a model, 'v' a value model, 'a' an action, 'r' a wiring step. The ids a
    // widget's own references name must be built by then (order: its index; -1: any).
    void checkRef(const CRef& ref, char what, std::int32_t order, const std::string& context, const std::string* named = nullptr)
    {
        // Checks one reference and, by calling itself, the models and actions among its arguments.
        // A name that is given takes the place of the node's name in the messages.
        const std::string where = named ? *named : order >= 0 ? m_out.nodes[std::size_t(order)].name() : std::string("wiring");
        const char* noun = what == 'a' ? "action" : what == 'r' ? "wiring step" : "model";
        if (!ref.isNamed()) {
            problem(where, context + ": a " + std::string(noun) + " is named by a word, not " + ref.format());
            return;
        }
        const CWordFacts word = m_vocabulary.findWord(ref.text, what);
        const char* signature = word.signature;
        if (what == 'v' && word.model != nullptr && !word.model->valueModel) problem(where, context + ": " + ref.text + " is not a value model");
        if (!signature) {
            problem(where, context + ": unknown " + std::string(noun) + " '" + ref.text + "'");
            return;
        }
        std::string error;
        // The arguments must fit the signature before the walk below pairs them with its letters.
        // On a mismatch the nested references stay unchecked.
        if (!CVocabulary::checkSignature(ref, signature, error)) {
            problem(where, context + ": " + ref.format() + ": " + error);
            return;
        }
        std::size_t arg = 0;
        // A letter takes one argument and '?' takes none, so the letters w, ?, m pair two
        // arguments with w and m. The walk also ends when the arguments run out, which passes over
        // letters left at the end.
        for (const char* s = signature; *s && arg < ref.args.size(); ++s) {
            if (*s == '?') continue;
            const CRef& a = ref.args[arg++];
            switch (*s) {
            case 'm':
            case 'v': checkRef(a, *s, order, context, named); break;
            case 'a': checkRef(a, 'a', order, context, named); break;
            case 'w':
            case 'd':
            case 'l':
            case 'b':
            case 'h': checkId(a.text, *s, order, where, context + ": " + ref.text); break;
            default: break;
            }
        }
    }

    // Accepts the id when a node has it, when that node is of the kind the signature letter asks
    // for and, with an order given, when it is built by then.
    void checkId(const std::string& id, char kind, std::int32_t order, const std::string& where, const std::string& context)
    {
        const std::int32_t target = m_out.find(id);
        if (target < 0) {
            problem(where, context + ": unresolved id '" + id + "'");
            return;
        }
        // Widgets are made in node order, so one with a greater index does not exist yet when this
        // node's references are resolved. The node's own index passes, since the builder records a
        // widget before it makes its actions.
        if (order >= 0 && target > order) {
            problem(where, context + ": '" + id + "' is built later (use the wiring)");
            return;
        }
        const CWidgetKind k = m_out.nodes[std::size_t(target)].kind;
        const bool ok = kind == 'w' || (kind == 'd' && k == CWidgetKind::Deck) || (kind == 'l' && k == CWidgetKind::List) ||
                        (kind == 'b' && isButtonKind(k)) || (kind == 'h' && k == CWidgetKind::Html);
        if (!ok) {
            const char* wanted = kind == 'd' ? "deck" : kind == 'l' ? "list" : kind == 'b' ? "button" : "html panel";
            problem(where, context + ": '" + id + "' is a " + kindWord(k) + ", not a " + wanted);
        }
    }

    const Description& m_description;
    CCompiledScreen& m_out;
    const CVocabulary& m_vocabulary;
    // The wiring of the nodes' attributes, with the node's index.
    std::vector<std::pair<std::int32_t, CRef>> m_nodeWiring;
};

// The words' own checks over a reference tree.
void runWordChecks(const CVocabulary& vocabulary, const CRef& ref, char what, const std::string& prefix,
                   std::vector<std::string>& problems)
{
    // Runs after the compile even when that found problems. An unknown word was reported there and
    // ends here without a message; a word's check may meet arguments that do not fit its signature
    // and has to allow for them.
    if (!ref.isNamed()) return;
    const CWordFacts word = vocabulary.findWord(ref.text, what);
    const char* signature = word.signature;
    const CRefCheck check = word.check;
    if (!signature) return;
    if (check) {
        const std::string message = check(ref);
        if (!message.empty()) problems.push_back(prefix + message);
    }
    std::size_t arg = 0;
    for (const char* s = signature; *s && arg < ref.args.size(); ++s) {
        if (*s == '?') continue;
        const CRef& a = ref.args[arg++];
        // A value model is looked up as a plain model, since checkRef has already judged whether
        // it is one.
        if (*s == 'm' || *s == 'v' || *s == 'a') runWordChecks(vocabulary, a, *s == 'a' ? 'a' : 'm', prefix, problems);
    }
}

}  // namespace

const char* kindWord(CWidgetKind kind)
{
    return infoOf(kind).word;
}

const char* kindClass(CWidgetKind kind)
{
    return infoOf(kind).framework;
}

// The form without an id can be given back to CCompiledScreen::find.
std::string CCompiledNode::name() const
{
    return id.empty() ? "#" + std::to_string(index) : id;
}

std::int32_t CCompiledScreen::find(std::string_view id) const
{
    // The index is the position in nodes, so #0 is the root. Text after the digits or a number
    // past the end finds nothing, and a '#' alone is compared as an id.
    if (id.size() > 1 && id[0] == '#') {
        CScreenScanner scan(id.substr(1));
        std::int32_t index = -1;
        if (scan.integer(index) && scan.atEnd() && index >= 0 && index < std::int32_t(nodes.size())) return index;
        return -1;
    }
    for (const CCompiledNode& node : nodes) {
        if (!node.id.empty() && node.id == id) return node.index;
    }
    return -1;
}

bool resolveLook(const Description& description, std::string_view use, CLook& look, std::string& error)
{
    return resolveLookDepth(description, use, look, error, 0);
}

// Looks for the description's address in the cache and returns the kept form when the stored copy
// still matches; otherwise it compiles. The result may be a screen with problems, so the caller
// has to test ok() before building from it.
const CCompiledScreen& compileScreen(const Description& description)
{
    // Compiled forms are kept for the program's life: built widgets point into them (help
    // topics, texts). A description met again at the same address with other contents (one
    // that did not live as long as the program) is compiled anew.
    struct CEntry {
        const Description* address;
        Description contents;
        // Held by pointer, so that references given out stay valid when the cache grows.
        std::unique_ptr<CCompiledScreen> screen;
    };
    static std::mutex mutex;
    static auto* cache = new std::vector<CEntry>;
    // Compares the addresses and sizes of the tables, not what they hold, so a table changed in
    // place counts as the same.
    const auto same = [](const Description& a, const Description& b) {
        return a.name == b.name && a.segments.data() == b.segments.data() && a.segments.size() == b.segments.size() &&
               a.looks.data() == b.looks.data() && a.looks.size() == b.looks.size() && a.wiring.data() == b.wiring.data() &&
               a.wiring.size() == b.wiring.size() && a.vocabulary == b.vocabulary;
    };
    // Held through the compile too, so two threads asking for one description compile it once. The
    // mutex is not recursive: nothing called from the compile may come back here.
    std::lock_guard lock(mutex);
    // Newest first: when an address was used again, its latest entry is the one that counts, and
    // the older ones stay for the widgets that point into them.
    for (auto it = cache->rbegin(); it != cache->rend(); ++it) {
        if (it->address == &description) {
            if (same(it->contents, description)) return *it->screen;
            break;
        }
    }
    cache->push_back(CEntry{&description, description, std::make_unique<CCompiledScreen>()});
    CScreenCompiler(description, *cache->back().screen).run();
    return *cache->back().screen;
}

// Returns the problems of the compile and, when wordChecks is set, those of the words' own checks
// after them. These need the compiled references, so they run on the local screen before it goes
// out of scope.
std::vector<std::string> validateScreen(const Description& description, bool wordChecks)
{
    // A check keeps nothing: only a screen that is built keeps its compiled form, so the
    // screens of modes not entered cost no memory.
    CCompiledScreen screen;
    CScreenCompiler(description, screen).run();
    std::vector<std::string> problems = screen.problems;
    if (!wordChecks) return problems;
    const std::string name = description.name ? description.name : "(unnamed)";
    for (const CCompiledNode& node : screen.nodes) {
        const std::string prefix = name + ": " + node.name() + ": ";
        if (node.model) runWordChecks(*screen.vocabulary, *node.model, 'm', prefix, problems);
        if (node.enable) runWordChecks(*screen.vocabulary, *node.enable, 'm', prefix, problems);
        for (const auto* list : {&node.click, &node.show, &node.hide, &node.down}) {
            for (const CRef& ref : *list) runWordChecks(*screen.vocabulary, ref, 'a', prefix, problems);
        }
    }
    // The list also holds the wiring made from node attributes, so these steps are checked here as
    // well, reported under "wiring".
    for (const CRef& wire : screen.wiring) runWordChecks(*screen.vocabulary, wire, 'r', name + ": wiring: ", problems);
    return problems;
}

}  // namespace UICZorva::screens
