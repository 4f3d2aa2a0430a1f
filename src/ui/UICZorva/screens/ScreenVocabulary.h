// The words of the references a screen description may use: models (what a widget is bound
// to), actions (what its click, show and hide lists run) and wiring steps (what the builder
// adds after the whole tree exists). Each word has a signature of its arguments and a factory
// that makes the object when the tree is built; a window adds its own words in a vocabulary
// of its own over the base one.
//
// A window's words, named by its description (Description::vocabulary):
//
//     UIF::IUIFActionCB* makeSrcMode(CBuildContext& context, const CRef& ref)
//     {
//         auto* window = dynamic_cast<CUIWinService*>(context.getAdapter());
//         return window ? window->createActionSrcMode(ref.args[0].toInt()) : nullptr;
//     }
//     const CVocabulary& serviceWords()
//     {
//         static const CVocabulary words(&CVocabulary::base(), {}, {{"srcMode", "i", &makeSrcMode}});
//         return words;
//     }
//
// Signatures, one letter per argument, "?" before the optional ones:
//     i an integer, p a parameter id (an integer of the catalogue), f a number, s a text
//     (quoted, or a word),
//     w the id of a widget (d of a deck, l of a list, b of a button, h of an HTML panel),
//     m a model reference (v one that gives a value model), a an action reference
// A model word also says whether it gives a value model (decks, value buttons, lists and bar
// graphs need one), and which parameters its model reads by itself beside those its arguments
// name (the list of the parameters the display shows is made from both, ScreenParameters.h). A widget id in a widget's own model or action names a widget built before
// it (an ancestor, an earlier sibling's subtree, itself); the wiring may name any widget.
//
// The base vocabulary:
//   models   param(p) the window's parameter model of parameter p; debugVisible, visible
//            only while parameter 259 is "DEBUG" (IUIWinAdapter::newDebugVisibleModel);
//            value(?f, f, f) a new stored value model (value, minimum, maximum); local(s, ?v)
//            the build's model of that name (the model given at its first use, a stored value
//            model without one); faderModel(?v) a deck page model that waits for its exit
//            fader; deck(d) a built deck's page model; wallpaper the skin's background
//            picture; text(s) a fixed text; snapped(v, f), multiplied(v, f), incremented(v, f),
//            product(v, v), sum(v, v), selected(m, ?i), numericText(v, s, f) derived models;
//            pageText(l) a list's page text
//   actions  select(v, f) set the model; card(d, i) show card i of the deck (its minimum
//            plus i); copy(v, v) copy the second model's value into the first; sendMsg(s, s)
//            send the message named by its class with its content (CUIActionSendMsg);
//            click(b) run another button's click list; close the window's close action;
//            fader(i, i, i, i, i, ?i) slide the widget (direction, dx, dy, curve, duration ms,
//            draw mode, 2 when not given); exitFader(v, a) register the fader as the exit fader
//            of the fader model; timed(i, i, a) the widget's timed action (delay ms, period
//            ms); stopTimed
//   wiring   nav(w, d, i) append "show card i of the deck" to the widget's clicks;
//            previous(d, w), next(d, w) a deck's paging buttons; scrollUp(l, w),
//            scrollDown(l, w) a list's scroll buttons; listModel(l, v); htmlBack(h, w),
//            htmlForward(h, w) an HTML panel's history buttons; addClick(w, a) append an
//            action (made for that widget) to its click list
#pragma once

#include <string>
#include <string_view>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/UICZorva/screens/ScreenRef.h"

namespace UICUtil {
class CUIVFMActionDelegator;
}  // namespace UICUtil

namespace UIF {
class CUIFPresentationModel;
class CUIFWidget;
class IUIFActionCB;
}  // namespace UIF

namespace UICZorva::screens {

class CBuildContext;

// For a wiring record (widget, action): the widget named first, and the action named second
// made for that widget; null (and the target untouched) when either is missing.
UIF::IUIFActionCB* actionForWidget(CBuildContext& context, const CRef& ref, UIF::CUIFWidget*& target);

// For a wiring record (widget, action): while the widget is shown, the virtual function runs
// the UI action made for it. The widget's show action pushes it on the function's stack, its
// hide action takes that same delegator off again. False, with the word named in the failure,
// when the widget or a UI action is missing.
bool routeWhileShown(CBuildContext& context, UICUtil::CUIVFMActionDelegator& delegator, const CRef& ref, std::int32_t function,
                     const char* word);

// A check of the arguments beyond their signature, when the descriptions are checked; an
// empty answer accepts them.
using CRefCheck = std::string (*)(const CRef& ref);

struct CModelWord {
    const char* name;
    const char* signature;
    bool valueModel;
    // A new object (count 0) or a shared one; null when the build cannot make it.
    UIF::CUIFPresentationModel* (*make)(CBuildContext& context, const CRef& ref);
    CRefCheck check = nullptr;
    // The parameters the model reads by itself.
    std::span<const std::int32_t> reads = {};
};

struct CActionWord {
    const char* name;
    const char* signature;
    UIF::IUIFActionCB* (*make)(CBuildContext& context, const CRef& ref);
    CRefCheck check = nullptr;
};

// Run after the tree exists; false when it could not be done (the context traces why).
struct CWiringWord {
    const char* name;
    const char* signature;
    bool (*make)(CBuildContext& context, const CRef& ref);
};

// What a reference's word is, found by what names it: 'm' or 'v' a model, 'a' an action, 'r' a
// wiring step. The signature is null when the vocabulary has no such word; model is the model
// word (null for the other kinds).
struct CWordFacts {
    const char* signature = nullptr;
    CRefCheck check = nullptr;
    const CModelWord* model = nullptr;
};

class CVocabulary {
public:
    // The base vocabulary is the one without a parent.
    CVocabulary(const CVocabulary* parent, std::vector<CModelWord> models, std::vector<CActionWord> actions,
                std::vector<CWiringWord> wiring = {});

    static const CVocabulary& base();

    // This vocabulary's word, else its parent's.
    const CModelWord* findModel(std::string_view name) const;
    const CActionWord* findAction(std::string_view name) const;
    const CWiringWord* findWiring(std::string_view name) const;
    CWordFacts findWord(std::string_view name, char what) const;

    // Whether the arguments fit the signature in number and form (the message says why not);
    // the words of nested models and actions are checked by the caller.
    static bool checkSignature(const CRef& ref, const char* signature, std::string& error);

private:
    const CVocabulary* m_parent;
    std::vector<CModelWord> m_models;
    std::vector<CActionWord> m_actions;
    std::vector<CWiringWord> m_wiring;
};

}  // namespace UICZorva::screens
