// Builds the widget tree of a screen description in one pass, on the window thread. Every
// widget goes through the same steps, in this order, leaving out those that do not apply:
//
//   1. make the widget of its kind, with its rectangle relative to the parent, its model and
//      its kit id (the model is resolved just before);
//   2. the kit status 0x8000 for a widget with children, a deck, a list or a list entry (or
//      one marked "status");
//   3. the help topic and the style name;
//   4. the look (ScreenLook.h);
//   5. the switches (value-button step and modes, repeat mode, click on release, enable model,
//      deck selection mode and its page model's maximum = minimum + cards - 1 unless keepRange, deck paging,
//      list scroll step, bar-graph flags, the touch marker);
//   6. the click, show, hide and pointer-down actions, in the order written;
//   7. the card value;
//   8. the children, each with these steps;
//   9. the widget joins its parent: a card its deck (CUIFCardDeck::addCard, in card order), an
//      entry its list (CUIFList::addItem), any other widget its parent (PegThing::Add with
//      redraw), so a container is complete before it is added.
//
// Then the wiring runs: the nodes' nav, previousOf, nextOf, scrollUpOf and scrollDownOf in node
// order, then the description's wiring records; a nav action goes after the widget's own click
// actions. The root is returned; the caller places it (CScreenContent does as the windows do).
//
// Touches: panels, decks and cards let a touch through to what lies beneath them unless they
// are marked "absorb"; the root of a built screen is marked, so no touch passes the screen.
//
// A description with problems is not built; an allocation failure (or any other exception)
// during the build frees everything made so far, so nothing of the tree is left. Either is an
// Error trace on the "UICZorva" channel; the next build starts again from the beginning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenRef.h"

namespace UICI {
class IUIWinAdapter;
}
namespace UIF {
class CUIFPresentationModel;
class CUIFValueModel;
class CUIFWidget;
class IUIFActionCB;
class IUIFReferenceCounted;
}  // namespace UIF

namespace UICZorva::screens {

// What one build made: the root (null when the build failed) and the widget of each node.
class CBuiltScreen {
public:
    UIF::CUIFWidget* root = nullptr;
    const CCompiledScreen* screen = nullptr;
    std::vector<UIF::CUIFWidget*> widgets;

    // The widget of the id (or "#N"), null for none.
    UIF::CUIFWidget* find(std::string_view id) const;
    // The node a widget was built from, null for a widget of no node.
    const CCompiledNode* nodeOf(const UIF::CUIFWidget* widget) const;
};

// What the vocabulary's factories see of the build.
class CBuildContext {
public:
    CBuildContext(const CCompiledScreen& screen, UICI::IUIWinAdapter* adapter, CBuiltScreen& built);
    ~CBuildContext();
    CBuildContext(const CBuildContext&) = delete;
    CBuildContext& operator=(const CBuildContext&) = delete;

    // The window adapter the build serves (null when there is none).
    UICI::IUIWinAdapter* getAdapter() const { return m_adapter; }
    // The widget whose steps run now; null in the wiring.
    UIF::CUIFWidget* getWidget() const { return m_widget; }
    const CCompiledNode* getNode() const { return m_node; }
    // A widget built so far by its id (or "#N").
    UIF::CUIFWidget* findWidget(std::string_view id) const;
    const CCompiledScreen& getScreen() const { return m_screen; }

    // The objects of nested references, kept until the build ends; null (after an Error trace)
    // when one cannot be made.
    UIF::CUIFPresentationModel* model(const CRef& ref);
    // The model when it is a value model (an Error trace otherwise).
    UIF::CUIFValueModel* valueModel(const CRef& ref);
    UIF::IUIFActionCB* action(const CRef& ref);
    // The build's model of the name: made at its first use (the given model, else a stored
    // value model), the same one afterwards.
    UIF::CUIFValueModel* local(const std::string& name, const CRef* model);
    // An object made by a factory, kept until the build ends.
    template <class T>
    T* keep(T* object)
    {
        if (object) m_kept.emplace_back(object);
        return object;
    }
    // An Error trace naming the screen and the widget being built.
    void fail(const std::string& message);

    void setCurrent(const CCompiledNode* node, UIF::CUIFWidget* widget)
    {
        m_node = node;
        m_widget = widget;
    }

private:
    const CCompiledScreen& m_screen;
    UICI::IUIWinAdapter* m_adapter;
    CBuiltScreen& m_built;
    const CCompiledNode* m_node = nullptr;
    UIF::CUIFWidget* m_widget = nullptr;
    std::vector<MMU::CRcPtr<UIF::IUIFReferenceCounted>> m_kept;
    std::vector<std::pair<std::string, UIF::CUIFValueModel*>> m_locals;
};

// The tree of the description (see above); nothing is added to any parent.
CBuiltScreen buildTree(const Description& description, UICI::IUIWinAdapter* adapter);

}  // namespace UICZorva::screens
