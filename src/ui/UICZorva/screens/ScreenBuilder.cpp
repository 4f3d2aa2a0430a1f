/*
 * Turns a compiled screen into live widgets. buildTree compiles the description, then lets
 * CTreeBuilder walk the nodes in their written order, parents before children, and join finished
 * widgets to their parents from the bottom up. CBuildContext is what the vocabulary's factories
 * see meanwhile: it makes models and actions from references, holds them until the build ends and
 * traces what cannot be made, without stopping the build. The wiring runs last, when the whole
 * tree stands. Only an exception or a description with problems leaves the result without a root.
 */
#include "ui/UICZorva/screens/ScreenBuilder.h"

#include <exception>
#include <memory>

#include "ui/UICZorva/screens/ScreenTrace.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFBarGraph.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFPopupPanel.h"
#include "ui/UIF/CUIFValueButton.h"

namespace UICZorva::screens {

namespace {

const char* screenNameOf(const CCompiledScreen& screen)
{
    return screen.description && screen.description->name ? screen.description->name : "(unnamed)";
}

// Serves one run. The open widgets form the path from the root to the newest widget, so the depth
// of the next node tells how many of them are complete and can join their parents.
class CTreeBuilder {
public:
    CTreeBuilder(const CCompiledScreen& screen, CBuildContext& context, CBuiltScreen& built)
        : m_screen(screen), m_context(context), m_built(built)
    {
    }

    // The root, owned by the caller; throws what the steps throw.
    std::unique_ptr<UIF::CUIFWidget> run()
    {
        // One slot a node, null until its widget is made, so that findWidget gives null for a
        // widget still to come.
        m_built.widgets.assign(m_screen.nodes.size(), nullptr);
        for (const CCompiledNode& node : m_screen.nodes) {
            // After this the newest open widget is the node's parent. With depths 0, 1, 2, 1 the
            // fourth node closes down to one open widget: the third joins the second, the second
            // joins the root, and the fourth is opened below the root.
            closeTo(std::size_t(node.depth));
            m_open.push_back(makeWidget(node));
            m_openNodes.push_back(&node);
        }
        // Joins what is still open and leaves the root alone in the list. There is a root at this
        // point, because a description without nodes counts as a problem and is not built.
        closeTo(1);
        std::unique_ptr<UIF::CUIFWidget> root = std::move(m_open.front());
        m_open.clear();
        root->setAbsorbsPointer(true);
        m_built.root = root.get();
        // Only now is every node's widget made and joined, so a wiring step may name widgets in
        // any order.
        wire();
        return root;
    }

private:
    // Adds the open widgets deeper than the depth to their parents.
    void closeTo(std::size_t depth)
    {
        // The second condition keeps the root, which has no parent to join.
        while (m_open.size() > depth && m_open.size() > 1) {
            std::unique_ptr<UIF::CUIFWidget> child = std::move(m_open.back());
            m_open.pop_back();
            m_openNodes.pop_back();
            // Ownership passes to the parent here. Its kind comes from the node list, which is
            // popped in step with the widgets.
            join(m_open.back().get(), m_openNodes.back()->kind, child.release());
        }
    }

    static void join(UIF::CUIFWidget* parent, CWidgetKind kind, UIF::CUIFWidget* child)
    {
        // The casts rest on the compiled kinds: construct made the parent from the same kind, and
        // the compiler reports a list entry that is not a button.
        switch (kind) {
        case CWidgetKind::Deck: static_cast<UIF::CUIFCardDeck*>(parent)->addCard(child); break;
        case CWidgetKind::List: static_cast<UIF::CUIFList*>(parent)->addItem(static_cast<UIF::CUIFActionButton*>(child)); break;
        default: parent->Add(child, true); break;
        }
    }

    UIF::CUIFValueModel* valueOrNull(UIF::CUIFPresentationModel* model)
    {
        // Either no model was written or it was traced already when it could not be made, so there
        // is no second message.
        if (!model) return nullptr;
        auto* value = dynamic_cast<UIF::CUIFValueModel*>(model);
        if (!value) m_context.fail("the model is not a value model; the widget keeps its own");
        return value;
    }

    // Kinds are taken in two groups. Panel, button and HTML panel accept any presentation model
    // and a popup takes none; the remaining four need a value model, so the model is narrowed
    // between the two switches. Without a usable model the constructor that has no model parameter
    // is used.
    std::unique_ptr<UIF::CUIFWidget> construct(const CCompiledNode& node, UIF::CUIFPresentationModel* model)
    {
        const int x = node.x, y = node.y, w = node.w, h = node.h;
        const auto id = static_cast<std::uint16_t>(node.kitId);
        switch (node.kind) {
        case CWidgetKind::Panel:
            if (model) return std::make_unique<UIF::CUIFPanel>(x, y, w, h, model, id, 0);
            return std::make_unique<UIF::CUIFPanel>(x, y, w, h, id, 0);
        case CWidgetKind::Button:
            if (model) return std::make_unique<UIF::CUIFActionButton>(x, y, w, h, model, id, 0);
            return std::make_unique<UIF::CUIFActionButton>(x, y, w, h, id, 0);
        case CWidgetKind::Html:
            if (model) return std::make_unique<UIF::CUIFHTMLPanel>(x, y, w, h, model, id, 0);
            return std::make_unique<UIF::CUIFHTMLPanel>(x, y, w, h, id, 0);
        case CWidgetKind::Popup: return std::make_unique<UIF::CUIFPopupPanel>(x, y, w, h, id, 0);
        default: break;
        }
        UIF::CUIFValueModel* value = valueOrNull(model);
        switch (node.kind) {
        case CWidgetKind::ValueButton:
            if (value) return std::make_unique<UIF::CUIFValueButton>(x, y, w, h, value, id, 0);
            return std::make_unique<UIF::CUIFValueButton>(x, y, w, h, id, 0);
        case CWidgetKind::Deck:
            if (value) return std::make_unique<UIF::CUIFCardDeck>(x, y, w, h, value, id, 0);
            return std::make_unique<UIF::CUIFCardDeck>(x, y, w, h, id, 0);
        case CWidgetKind::List:
            if (value) return std::make_unique<UIF::CUIFList>(x, y, w, h, value, id, 0);
            return std::make_unique<UIF::CUIFList>(x, y, w, h, id, 0);
        // Only the bar graph is left here; a new kind without a case of its own would end up as
        // one.
        default:
            if (value) return std::make_unique<UIF::CUIFBarGraph>(x, y, w, h, value, id, 0);
            return std::make_unique<UIF::CUIFBarGraph>(x, y, w, h, id, 0);
        }
    }

    std::unique_ptr<UIF::CUIFWidget> makeWidget(const CCompiledNode& node)
    {
        // The node is set before its widget exists, so that a failure while making the model is
        // traced under the node's name. getWidget gives null until the widget is made.
        m_context.setCurrent(&node, nullptr);
        UIF::CUIFPresentationModel* model = node.model ? m_context.model(*node.model) : nullptr;
        std::unique_ptr<UIF::CUIFWidget> widget = construct(node, model);
        UIF::CUIFWidget* w = widget.get();
        m_context.setCurrent(&node, w);
        // Known from here on, so that the widget's own actions may name it.
        m_built.widgets[std::size_t(node.index)] = w;
        const bool listEntry = node.parent >= 0 && m_screen.nodes[std::size_t(node.parent)].kind == CWidgetKind::List;
        if (node.status || node.childCount > 0 || node.kind == CWidgetKind::Deck || node.kind == CWidgetKind::List || listEntry)
            w->AddStatus(UIF::CUIFWidget::kStatusScreen);
        if (!node.help.empty()) w->setHelpTopic(node.help.c_str());
        if (!node.style.empty()) w->setStyleName(node.style.c_str());
        if (node.look) applyLook(w, *node.look);
        setSwitches(node, w);
        // The three lists differ only in the widget method that takes them. An action that cannot
        // be made was traced by action() and is left out; the others are still added.
        for (const auto& [list, add] : {std::pair{&node.click, &UIF::CUIFWidget::addClickAction},
                                        std::pair{&node.show, &UIF::CUIFWidget::addShowAction},
                                        std::pair{&node.hide, &UIF::CUIFWidget::addHideAction}}) {
            for (const CRef& ref : *list) {
                if (UIF::IUIFActionCB* action = m_context.action(ref)) (w->*add)(action);
            }
        }
        for (const CRef& ref : node.down) {
            if (UIF::IUIFActionCB* action = m_context.action(ref)) w->addPosActionCB(action);
        }
        if (node.card) w->setStepInt(*node.card);
        return widget;
    }

    // Applies the switches that were written and leaves the widget's own setting where a value is
    // absent, negative or, for the paging and scroll numbers, zero. The two dynamic casts are
    // independent, so a widget that is both a value button and a clickable gets both sets.
    void setSwitches(const CCompiledNode& node, UIF::CUIFWidget* w)
    {
        if (node.absorb) w->setAbsorbsPointer(true);
        if (auto* value = dynamic_cast<UIF::CUIFValueButton*>(w)) {
            if (node.step) value->setStep(*node.step);
            if (node.fixed) value->setFixedValue(*node.fixed);
            if (node.reset) value->setMode(UIF::CUIFValueButton::kReset);
            if (node.nowrap) value->setWrap(false);
        }
        if (auto* clickable = dynamic_cast<UIF::CUIFClickable*>(w)) {
            if (node.repeat >= 0) clickable->setRepeatMode(node.repeat);
            if (node.release) clickable->clearStyleFlag8();
            if (node.enable) clickable->setEnableModel(m_context.model(*node.enable));
        }
        if (node.kind == CWidgetKind::Deck) {
            auto* deck = static_cast<UIF::CUIFCardDeck*>(w);
            if (node.mode >= 0) deck->setSelectionMode(node.mode);
            // The page model's range follows the number of cards: a minimum of 0 with four cards
            // gives a maximum of 3, a minimum of 1 gives 4. Without cards the maximum would fall
            // below the minimum, so an empty deck keeps its range.
            if (node.childCount > 0 && !node.keepRange && deck->getModel()) {
                UIF::CUIFValueModel* pages = deck->getModel();
                pages->setMax(pages->getMin() + float(node.childCount) - 1.0f);
            }
            if (node.autoCycle > 0) deck->setAutoCycle(node.autoCycle);
            if (node.autoAdvance > 0) deck->setAutoAdvance(node.autoAdvance);
        }
        if (node.kind == CWidgetKind::List && node.scroll > 0) static_cast<UIF::CUIFList*>(w)->setColumns(node.scroll);
        if (node.kind == CWidgetKind::BarGraph) {
            auto* bar = static_cast<UIF::CUIFBarGraph*>(w);
            if (node.interactive) bar->setInteractive(true);
            if (node.showDefault) bar->setShowDefault(true);
            if (node.alternate) bar->setAlternateDrawing(true);
            if (node.band) bar->setDefaultBand(true);
            if (node.marker >= 0) bar->setMarkerId(static_cast<std::uint16_t>(node.marker));
        }
    }

    void wire()
    {
        // No node is current from here on, so failures are traced under "wiring".
        m_context.setCurrent(nullptr, nullptr);
        for (const CRef& ref : m_screen.wiring) {
            const CWiringWord* word = m_screen.vocabulary->findWiring(ref.text);
            // A step that fails is traced and the remaining ones still run.
            if (!word || !word->make(m_context, ref)) m_context.fail("the wiring " + ref.format() + " was not done");
        }
    }

    const CCompiledScreen& m_screen;
    CBuildContext& m_context;
    CBuiltScreen& m_built;
    // Owns the widgets not yet joined, root first. When a step throws, destroying this list frees
    // them.
    std::vector<std::unique_ptr<UIF::CUIFWidget>> m_open;
    // The nodes of m_open, entry for entry; they give the parent's kind for joining.
    std::vector<const CCompiledNode*> m_openNodes;
};

}  // namespace

// Gives null too for a widget not made yet and after a failed build, when the widget list is
// empty.
UIF::CUIFWidget* CBuiltScreen::find(std::string_view id) const
{
    if (!screen) return nullptr;
    const std::int32_t index = screen->find(id);
    return index < 0 || std::size_t(index) >= widgets.size() ? nullptr : widgets[std::size_t(index)];
}

const CCompiledNode* CBuiltScreen::nodeOf(const UIF::CUIFWidget* widget) const
{
    // The test of the widget keeps a null from matching the empty slot of a node not built yet.
    for (std::size_t i = 0; widget && i < widgets.size(); ++i) {
        if (widgets[i] == widget) return &screen->nodes[i];
    }
    return nullptr;
}

CBuildContext::CBuildContext(const CCompiledScreen& screen, UICI::IUIWinAdapter* adapter, CBuiltScreen& built)
    : m_screen(screen), m_adapter(adapter), m_built(built)
{
}

CBuildContext::~CBuildContext() = default;

UIF::CUIFWidget* CBuildContext::findWidget(std::string_view id) const
{
    return m_built.find(id);
}

// Looks the word up in the screen's vocabulary and lets its factory make the object; an unknown
// word and a factory that gives null end in the same trace. A second call with the same reference
// runs the factory again; local() is the way to share one model by name.
UIF::CUIFPresentationModel* CBuildContext::model(const CRef& ref)
{
    const CModelWord* word = m_screen.vocabulary->findModel(ref.text);
    UIF::CUIFPresentationModel* made = word ? keep(word->make(*this, ref)) : nullptr;
    if (!made) fail("the model " + ref.format() + " cannot be made here");
    return made;
}

UIF::CUIFValueModel* CBuildContext::valueModel(const CRef& ref)
{
    UIF::CUIFPresentationModel* made = model(ref);
    auto* value = dynamic_cast<UIF::CUIFValueModel*>(made);
    // A model that could not be made was traced by model() already.
    if (made && !value) fail("the model " + ref.format() + " is not a value model");
    return value;
}

UIF::IUIFActionCB* CBuildContext::action(const CRef& ref)
{
    const CActionWord* word = m_screen.vocabulary->findAction(ref.text);
    UIF::IUIFActionCB* made = word ? keep(word->make(*this, ref)) : nullptr;
    if (!made) fail("the action " + ref.format() + " cannot be made here");
    return made;
}

// The first caller decides what the name stands for: a model given by a later caller is not looked
// at. If the first model cannot be made nothing is stored, so the next call tries again. The list
// holds plain pointers, kept alive by m_kept.
UIF::CUIFValueModel* CBuildContext::local(const std::string& name, const CRef* model)
{
    for (const auto& [known, value] : m_locals) {
        if (known == name) return value;
    }
    UIF::CUIFValueModel* value = model ? valueModel(*model) : keep(new UIF::CUIFDefaultValueModel);
    if (value) m_locals.emplace_back(name, value);
    return value;
}

// Traces and returns, so the build goes on and the caller must cope with the missing object.
void CBuildContext::fail(const std::string& message)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, screenNameOf(m_screen), ": ",
              m_node ? m_node->name() : std::string("wiring"), ": ", message);
}

// Works in stages: compile, refuse on problems, build inside the context's block, then release the
// root to the caller. The context dies at the end of its block, so the models and actions it kept
// live on only where something else holds a reference to them.
CBuiltScreen buildTree(const Description& description, UICI::IUIWinAdapter* adapter)
{
    CBuiltScreen built;
    const CCompiledScreen& screen = compileScreen(description);
    built.screen = &screen;
    if (!screen.ok()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, screenNameOf(screen), ": not built, ",
                  static_cast<std::int32_t>(screen.problems.size()), " problems, the first: ", screen.problems.front());
        return built;
    }
    std::unique_ptr<UIF::CUIFWidget> root;
    {
        CBuildContext context(screen, adapter, built);
        try {
            root = CTreeBuilder(screen, context, built).run();
        } catch (const std::exception& failure) {
            // The context lies outside the try block and still knows the node whose steps were
            // running when the exception came; null means the wiring.
            const CCompiledNode* node = context.getNode();
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, screenNameOf(screen), ": ",
                      node ? node->name() : std::string("wiring"), ": the build failed (", failure.what(),
                      "); nothing of it is kept");
            root.reset();
        }
    }
    if (!root) {
        // The builder may have set the root and the widgets before the exception, for instance
        // when the wiring threw. They are destroyed by now, so no pointer to them may stay in the
        // result.
        built.root = nullptr;
        built.widgets.clear();
        return built;
    }
    built.root = root.release();
    return built;
}

}  // namespace UICZorva::screens
