#include "ui/UICSew/CUIWinSewTest.h"

#include "ui/UICUtil/CUIModelText.h"

#include "parameters/PARI/CRwParamSet.h"
#include "framework/THM/CThreadMgr.h"
#include "platform/Registry.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "persistence/FSAI/CMemoryReader.h"
#include "ui/UICEby/CModelCalibrateAllowed.h"
#include "ui/UICI/IUIConfirmationCB.h"
#include "ui/UICSew/CSewPatternControlStandIn.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewModelASLFabricTooFast.h"
#include "ui/UICSew/CUICSewModelFootList.h"
#include "ui/UICSew/CUICSewOrvissa.h"
#include "ui/UICSew/CUICSewModelPresserFootWarning.h"
#include "ui/UICSew/CUICSewModelStitchLength.h"
#include "ui/UICSew/CUICSewModelStitchWidth.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewWin.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICSew/CUIStitchEditorTouchInput.h"
#include "ui/UICSew/ISewCombinationPosition.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UICSew/CUICSewStitchSnapshotPattern.h"
#include "ui/UICSew/CUICSewStitchView.h"
#include "ui/UICSew/TraceChannel.h"
#include "ui/UICZorva/screens/ScreenContent.h"
#include "ui/UICZorva/screens/ScreenDescription.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

namespace UICSew {

namespace {

using UICZorva::screens::CBuildContext;
using UICZorva::screens::CRef;

// A zigzag 3 mm wide and 5 mm long, then three straight 1 mm stitches twice; three rounds.
MMU::CRcPtrConst<MSBI::CSewPatternStitches> builtInPattern()
{
    MMU::CRcPtr<MSBI::CSewSegmentStitches> zigzag(new MSBI::CSewSegmentStitches(0, 1));
    // Relative moves in thousandths of a millimetre. Summed up, x runs 0, 1500, -1500, 1500,
    // -1500, 0, which is 3000 wide and ends on the centre line; y adds up to 5000. With the
    // straight part, 2 x 3 x 1000, one round is 11000 long.
    const std::int32_t moves[][2] = {{0, 0}, {1500, 1000}, {-3000, 1000}, {3000, 1000}, {-3000, 1000}, {1500, 1000}};
    for (const auto& m : moves) zigzag->addStitch(MSBI::CSewStitch{0, 1, 0, 0, m[0], m[1]});
    MMU::CRcPtr<MSBI::CSewSegmentStitches> straight(new MSBI::CSewSegmentStitches(1, 2));
    for (int i = 0; i < 3; ++i) straight->addStitch(MSBI::CSewStitch{0, 1, 0, 0, 0, 1000});
    MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(0, 3));
    pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
    pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(zigzag.get()));
    pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(straight.get()));
    return MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get());
}

// Two patterns of a zigzag 3 mm wide and 1.5 mm long and two straight stitches, one behind the other.
MMU::CRcPtrConst<MSBI::CSewCombinationStitches> builtInCombination()
{
    MMU::CRcPtr<MSBI::CSewCombinationStitches> combination(new MSBI::CSewCombinationStitches(0, 0));
    for (std::uint16_t index = 0; index < 2; ++index) {
        MMU::CRcPtr<MSBI::CSewSegmentStitches> zigzag(new MSBI::CSewSegmentStitches(0, 1));
        // Here x runs 0, 1500, -1500, 0 and y reaches 1500. The two straight stitches add 1000, so
        // a pattern is 2500 long and both together 5000. Ending at x 0 lets the next pattern start
        // on the same line.
        const std::int32_t moves[][2] = {{0, 0}, {1500, 500}, {-3000, 500}, {1500, 500}};
        for (const auto& m : moves) zigzag->addStitch(MSBI::CSewStitch{0, 1, 0, 0, m[0], m[1]});
        MMU::CRcPtr<MSBI::CSewSegmentStitches> straight(new MSBI::CSewSegmentStitches(1, 1));
        for (int i = 0; i < 2; ++i) straight->addStitch(MSBI::CSewStitch{0, 1, 0, 0, 0, 500});
        MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(index, 1));
        pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
        pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(zigzag.get()));
        pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(straight.get()));
        combination->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get()));
    }
    return MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(combination.get());
}

// Set by openIfEnabled before the screen is built and cleared by closeOpen. Callbacks that run
// later check it to find out whether their window still exists.
CUIWinSewTest* s_openTestWindow = nullptr;

void loadBuiltIn(CSewPatternControlStandIn* standIn)
{
    if (s_openTestWindow == nullptr || s_openTestWindow->getStandIn() != standIn) return;
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    MSBI::IMsgBus* bus = manager == nullptr ? nullptr : manager->getMsgBus();
    // The entry travels in its text form, as a reader over memory, the same content that
    // builtInEntry returns. Without a bus nothing is sent.
    MMU::CRcPtr<FSAI::IReader> reader(new FSAI::CMemoryReader(CUIWinSewTest::builtInEntry()));
    if (bus != nullptr) bus->send(new MSBI::CMsgSewLoadNewCombination(reader));
}

// After the sewing control's first load (the stitch it selects at start): the stand-in gets the
// built-in entry, which then comes last.
class CLoadAfterFirstPattern : public CUICSewControl::ISewControlCB {
public:
    CLoadAfterFirstPattern(CUICSewControl* control, CSewPatternControlStandIn* standIn) : m_control(control), m_standIn(standIn) {}
    void onPatternLoaded(const CConstNodePtr&) override
    {
        // Unregisters before deleting itself; otherwise the control would keep a pointer to a
        // destroyed callback. It also makes this a one-time load. Nothing may touch the members
        // after the delete.
        m_control->registerSewControlCB(this, false);
        loadBuiltIn(m_standIn);
        delete this;
    }

private:
    CUICSewControl* m_control;
    CSewPatternControlStandIn* m_standIn;
};

// Once the combination takes bus messages: the stand-in of the open window gets the built-in
// entry to load, after the sewing control's first pattern when the control has none yet.
class CLoadWhenReady : public UICI::IUIConfirmationCB {
public:
    explicit CLoadWhenReady(CSewPatternControlStandIn* standIn) : m_standIn(standIn) {}
    void onUIConfirmDone() override
    {
        CUICSewControl* control = CUICSewControl::getInstance();
        // With no selected pattern yet, the control's own first load is still to come and would
        // follow the built-in entry. Waiting for it keeps the built-in entry last. With a pattern
        // already there, or without a control, the load is sent at once.
        if (control != nullptr && control->getSelectedPattern().isNull()) {
            control->registerSewControlCB(new CLoadAfterFirstPattern(control, m_standIn), true);
        } else {
            loadBuiltIn(m_standIn);
        }
        // Both outcomes delete the object, so it must be created with new and belongs to nobody
        // after the answer. A failure loads nothing.
        delete this;
    }
    void onUIConfirmFailed() override { delete this; }

private:
    CSewPatternControlStandIn* m_standIn;
};

// Needs a registry value other than 0 and a message bus that already exists. A missing value
// counts as off, and build then fills the combination directly.
bool standInEnabled()
{
    const std::optional<std::uint32_t> value =
        host::currentUserRegistry().readValue32(CUIWinSewTest::kRegistryKey, CUIWinSewTest::kStandInValue);
    return value && *value != 0 && MSBI::IMsgBusMGR::getInstance() != nullptr &&
           MSBI::IMsgBusMGR::getInstance()->getMsgBus() != nullptr;
}

CUIWinSewTest* windowOf(CBuildContext& context)
{
    // The adapter is the window that build passed as this. For a screen built with another adapter
    // the cast gives null, and the make functions that use the window must cope with that.
    return dynamic_cast<CUIWinSewTest*>(context.getAdapter());
}

UIF::CUIFPresentationModel* makePattern(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    return window ? window->getPattern() : nullptr;
}

UIF::IUIFActionCB* makeCapture(CBuildContext&, const CRef& ref)
{
    // The argument is the style name written in the node, EditorView in the table below. Because
    // the view is created when missing, the order in which build configures it and the screen
    // resolves this word does not matter.
    CUICSewStitchView* view = CUICSewStitchView::getOrCreate(ref.args[0].text.c_str());
    return view ? view->createActionCaptureFocus() : nullptr;
}

UIF::IUIFActionCB* makeRelease(CBuildContext&, const CRef& ref)
{
    CUICSewStitchView* view = CUICSewStitchView::getOrCreate(ref.args[0].text.c_str());
    return view ? view->createActionReleaseFocus() : nullptr;
}

UIF::CUIFPresentationModel* makeCombination(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    return window ? window->getCombination() : nullptr;
}

UIF::CUIFPresentationModel* makeCounter(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    // The counter belongs to the combination, so both the window and its combination must be
    // there. build creates the combination before it builds the screen.
    return window && window->getCombination() ? window->getCombination()->getSimpleTextModel() : nullptr;
}

UIF::CUIFPresentationModel* makeLength(CBuildContext&, const CRef&)
{
    return CUICSewModelStitchLength::getInstance();
}

UIF::CUIFPresentationModel* makeWidth(CBuildContext&, const CRef&)
{
    return CUICSewModelStitchWidth::getInstance();
}

UIF::CUIFPresentationModel* makeSelectedStitch(CBuildContext&, const CRef&)
{
    CUICSewControl* control = CUICSewControl::getInstance();
    if (control != nullptr && control->getModelSelectedStitch() != nullptr) return control->getModelSelectedStitch();
    // Without a sewing control the field stays empty.
    static UICUtil::CUIModelText* const empty = [] {
        auto* model = new UICUtil::CUIModelText(0);
        model->addRef();
        return model;
    }();
    return empty;
}

UIF::CUIFPresentationModel* makeFootWarning(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    return window ? window->getFootWarning() : nullptr;
}

// A value model without entries, for a screen built without the sewing sub-application.
UIF::CUIFValueModel* emptyList()
{
    // The range 0 to -1 holds no entry: -1 - 0 + 1 is 0. As with the empty text model, the
    // reference taken here keeps the shared object alive for the whole run.
    static UIF::CUIFDefaultValueModel* const empty = [] {
        auto* model = new UIF::CUIFDefaultValueModel(0.0f);
        model->setMin(0.0f);
        model->setMax(-1.0f);
        model->addRef();
        return model;
    }();
    return empty;
}

UIF::CUIFPresentationModel* makeAdvisorFabrics(CBuildContext&, const CRef&)
{
    CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
    return advisor ? advisor->getModelFabrics() : emptyList();
}

UIF::CUIFPresentationModel* makeAdvisorTechniques(CBuildContext&, const CRef&)
{
    CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
    // Falls back to the empty list both without an advisor and while the advisor has no such
    // model. The choice is made when the screen is built, so an advisor that appears later is not
    // picked up by this screen.
    return advisor && advisor->getModelTechniques() ? advisor->getModelTechniques() : emptyList();
}

UIF::CUIFPresentationModel* makeAdvisorPage(CBuildContext&, const CRef&)
{
    CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
    return advisor && advisor->getModelPage() ? advisor->getModelPage() : emptyList();
}

UIF::CUIFPresentationModel* makeAdvisorParam(CBuildContext&, const CRef& ref)
{
    CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
    // The argument is the parameter number from the node: sewAdvisorParam(43) asks the advisor for
    // the model of parameter 43.
    return advisor ? advisor->getParameterModel(ref.args[0].toInt()) : emptyList();
}

UIF::CUIFPresentationModel* makeFootList(CBuildContext&, const CRef&)
{
    // Takes the window from getOpen, not from the context. This works during a build because
    // openIfEnabled stores the pointer before it calls build. Without a window or foot list the
    // list is empty.
    CUIWinSewTest* window = CUIWinSewTest::getOpen();
    return window && window->getFootList() ? static_cast<UIF::CUIFValueModel*>(window->getFootList()) : emptyList();
}

UIF::CUIFPresentationModel* makeFabricTooFast(CBuildContext&, const CRef&)
{
    return CUICSewModelASLFabricTooFast::getInstance();
}

UIF::CUIFPresentationModel* makeCalibrateAllowed(CBuildContext&, const CRef&)
{
    return UICEby::CModelCalibrateAllowed::getInstance();
}

// Chooses the advisor's technique, then its fabric, anew.
class CActionAdvisorBack : public UICI::IUIAction {
public:
    using UICI::IUIAction::execute;
    void execute(float) override
    {
        CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
        if (advisor == nullptr || advisor->getModelPage() == nullptr) return;
        // The deck shows fabrics on page 0, techniques on 1 and values on 2. From 2 the technique
        // is dropped, from 1 the fabric, so each press goes back by one choice. The advisor is
        // looked up at the press, since it may not be the one present when the screen was built.
        if (advisor->getModelPage()->getValue() >= 2.0f) {
            advisor->selectTechnique(-1);
        } else {
            advisor->selectFabric(-1);
        }
    }
};

UIF::IUIFActionCB* makeAdvisorBack(CBuildContext&, const CRef&)
{
    return new CActionAdvisorBack;
}

UIF::IUIFActionCB* makeAdvisorApply(CBuildContext&, const CRef&)
{
    CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance();
    // Without an advisor there is no action, and the Apply key has nothing to run.
    return advisor ? advisor->createApplySettingsAction() : nullptr;
}

// Opening the advisor's page is opening the advisor: a failed load is tried again.
class CActionAdvisorOpen : public UICI::IUIAction {
public:
    using UICI::IUIAction::execute;
    void execute(float) override
    {
        // Looks the advisor up at the click and does nothing without one, so the page can be
        // opened in any case.
        if (CUICSewOrvissa* advisor = CUICSewOrvissa::getInstance()) advisor->clearTimersBound();
    }
};

UIF::IUIFActionCB* makeAdvisorOpen(CBuildContext&, const CRef&)
{
    return new CActionAdvisorOpen;
}

UIF::CUIFPresentationModel* makeEditor(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    return window ? window->getStitchEditor() : nullptr;
}

UIF::CUIFPresentationModel* makeEditorAction(CBuildContext& context, const CRef& ref)
{
    CUIWinSewTest* window = windowOf(context);
    CUIStitchEditor* editor = window ? window->getStitchEditor() : nullptr;
    // The number in the node picks the editor's action: sewEditorAction(17) sits behind the Undo
    // key, 18 behind Redo. Without an editor the word yields no model.
    return editor ? editor->createActionModel(ref.args[0].toInt()) : nullptr;
}

UIF::CUIFPresentationModel* makeEditorSize(CBuildContext& context, const CRef&)
{
    CUIWinSewTest* window = windowOf(context);
    CUIStitchEditor* editor = window ? window->getStitchEditor() : nullptr;
    return editor ? editor->getSizeTextModel() : nullptr;
}

// One touch mode of the editor: selected while it is the mode; setting any value chooses it.
class CModelEditorTouchModeIs : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    CModelEditorTouchModeIs(CUIStitchEditor::CTouchInput::CModelTouchMode* mode, int which) : m_mode(mode), m_which(which)
    {
        // Attached as a raw callback, so the destructor must detach it again. The counted pointer
        // in m_mode is released only after the destructor's body, which keeps the mode model alive
        // for that call.
        m_mode->attach(this);
    }
    ~CModelEditorTouchModeIs() override { m_mode->detach(this); }
    bool isSelected() override { return m_mode->getMode() == m_which; }
    // The incoming value is ignored. The keys pass 1 in their click entries, yet the Pan key, with
    // m_which 2, sets mode 2.
    void setValue(float) override { m_mode->setValue(float(m_which)); }
    // A change of the shared mode is passed on to this model's own listeners. One press thus
    // refreshes the newly chosen key and also the one that was chosen before.
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<CUIStitchEditor::CTouchInput::CModelTouchMode> m_mode;
    int m_which;
};

UIF::CUIFPresentationModel* makeEditorTouchMode(CBuildContext& context, const CRef& ref)
{
    CUIWinSewTest* window = windowOf(context);
    CUIStitchEditor* editor = window ? window->getStitchEditor() : nullptr;
    return editor ? new CModelEditorTouchModeIs(editor->getTouchInput()->getTouchMode(), ref.args[0].toInt()) : nullptr;
}

// The parameters the sewing models bind by themselves.
constexpr std::int32_t kLengthReads[] = {216, 227};
constexpr std::int32_t kWidthReads[] = {215, 359, 196};
constexpr std::int32_t kFootWarningReads[] = {369, 178, 357, 325};
// Uses the foot list's own constants, so this list follows when the model's parameter numbers
// change.
constexpr std::int32_t kFootListReads[] = {CUICSewModelFootList::kAlternativesPar, CUICSewModelFootList::kChosenPar};

const UICZorva::screens::CVocabulary& sewTestWords()
{
    // The first list holds the words that yield models, the second those that yield actions. The
    // text after a name gives its arguments: "i" a number, "s" a text, "" none. The make functions
    // read ref.args[0] without a check, so a word that uses it must declare it here. The arrays of
    // parameter numbers stand next to the models that read them. It is static because description
    // keeps its address.
    static const UICZorva::screens::CVocabulary words(&UICZorva::screens::CVocabulary::base(),
                                                      {{"sewTestPattern", "", true, &makePattern},
                                                       {"sewTestCombination", "", true, &makeCombination},
                                                       {"sewTestCounter", "", true, &makeCounter},
                                                       {"sewStitchLength", "", true, &makeLength, nullptr, kLengthReads},
                                                       {"sewStitchWidth", "", true, &makeWidth, nullptr, kWidthReads},
                                                       {"sewFootWarning", "", true, &makeFootWarning, nullptr, kFootWarningReads},
                                                       {"sewSelectedStitch", "", true, &makeSelectedStitch},
                                                       {"sewAdvisorFabrics", "", true, &makeAdvisorFabrics},
                                                       {"sewAdvisorTechniques", "", true, &makeAdvisorTechniques},
                                                       {"sewAdvisorPage", "", true, &makeAdvisorPage},
                                                       {"sewAdvisorParam", "i", true, &makeAdvisorParam},
                                                       {"sewFootList", "", true, &makeFootList, nullptr, kFootListReads},
                                                       {"sewFabricTooFast", "", true, &makeFabricTooFast},
                                                       {"ebyCalibrateAllowed", "", true, &makeCalibrateAllowed},
                                                       {"sewEditor", "", true, &makeEditor},
                                                       {"sewEditorAction", "i", true, &makeEditorAction},
                                                       {"sewEditorSize", "", true, &makeEditorSize},
                                                       {"sewEditorTouchMode", "i", true, &makeEditorTouchMode}},
                                                      {{"captureView", "s", &makeCapture},
                                                       {"releaseView", "s", &makeRelease},
                                                       {"sewAdvisorBack", "", &makeAdvisorBack},
                                                       {"sewAdvisorApply", "", &makeAdvisorApply},
                                                       {"sewAdvisorOpen", "", &makeAdvisorOpen}});
    return words;
}

// Three pages: the drawings, the advisor with the presser-foot list, and the stitch editor.
// The fabric-too-fast warning lies over them.
constexpr UICZorva::screens::Node kNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=sewTestPage"},
    {1, "pages", "deck", 0, 0, 480, 272, "model=local(sewTestPages) look=plain"},
    {2, "drawings", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "pattern", "panel", 10, 10, 300, 252,
     "look=sewTestView model=sewTestPattern style=EditorView show=captureView(EditorView) hide=releaseView(EditorView)"},
    {3, "number", "panel", 20, 20, 60, 24, "look=sewTestText model=sewSelectedStitch"},
    {3, "advisorOpen", "button", 200, 236, 100, 22, "look=sewTestKey(Advisor) click=sewAdvisorOpen nav=pages:1"},
    {3, "combination", "button", 320, 10, 150, 180, "look=sewTestView model=sewTestCombination"},
    {3, "counter", "panel", 320, 196, 70, 30, "look=sewTestText model=sewTestCounter"},
    {3, "footWarning", "panel", 400, 196, 70, 30, "look=sewTestText model=sewFootWarning"},
    {3, "length", "panel", 320, 232, 70, 30, "look=sewTestText model=sewStitchLength"},
    {3, "width", "panel", 400, 232, 70, 30, "look=sewTestText model=sewStitchWidth"},
    {2, "advisor", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "advisorPages", "deck", 10, 10, 300, 220, "model=sewAdvisorPage look=plain"},
    {4, "fabrics", "panel", 0, 0, 300, 220, "look=sewTestText"},
    {5, "fabricList", "list", 10, 10, 280, 200, "model=sewAdvisorFabrics scroll=3 look=plain"},
    {6, "", "button", 0, 0, 280, 60, "look=sewTestEntry"},
    {6, "", "button", 0, 70, 280, 60, "look=sewTestEntry"},
    {6, "", "button", 0, 140, 280, 60, "look=sewTestEntry"},
    {4, "techniques", "panel", 0, 0, 300, 220, "look=sewTestText"},
    {5, "techniqueList", "list", 10, 10, 280, 200, "model=sewAdvisorTechniques scroll=3 look=plain"},
    {6, "", "button", 0, 0, 280, 60, "look=sewTestEntry"},
    {6, "", "button", 0, 70, 280, 60, "look=sewTestEntry"},
    {6, "", "button", 0, 140, 280, 60, "look=sewTestEntry"},
    {4, "values", "panel", 0, 0, 300, 220, "look=sewTestText"},
    {5, "", "panel", 10, 10, 130, 36, "look=sewTestLabel(Stitch)"},
    {5, "stitch", "panel", 150, 10, 140, 36, "look=sewTestText model=sewAdvisorParam(43)"},
    {5, "", "panel", 10, 52, 130, 36, "look=sewTestLabel(Width)"},
    {5, "widthScale", "panel", 150, 52, 140, 36, "look=sewTestText model=sewAdvisorParam(215)"},
    {5, "", "panel", 10, 94, 130, 36, "look=sewTestLabel(Length)"},
    {5, "lengthScale", "panel", 150, 94, 140, 36, "look=sewTestText model=sewAdvisorParam(216)"},
    {5, "", "panel", 10, 136, 130, 36, "look=sewTestLabel(Tension)"},
    {5, "tension", "panel", 150, 136, 140, 36, "look=sewTestText model=sewAdvisorParam(14)"},
    {5, "apply", "button", 150, 178, 140, 36, "look=sewTestKey(Apply) click=sewAdvisorApply"},
    {3, "advisorBack", "button", 10, 236, 100, 26, "look=sewTestKey(Back) click=sewAdvisorBack"},
    {3, "drawingsPage", "button", 200, 236, 110, 26, "look=sewTestKey(Drawings) nav=pages:0"},
    {3, "feet", "list", 320, 10, 150, 130, "model=sewFootList scroll=3 look=plain"},
    {4, "", "button", 0, 0, 150, 40, "look=sewTestEntry"},
    {4, "", "button", 0, 45, 150, 40, "look=sewTestEntry"},
    {4, "", "button", 0, 90, 150, 40, "look=sewTestEntry"},
    {3, "calibrateAllowed", "panel", 320, 146, 150, 26, "look=sewTestAllowed(Calibrate) model=ebyCalibrateAllowed"},
    {3, "editorPage", "button", 320, 236, 150, 26, "look=sewTestKey(Editor) nav=pages:2"},
    {2, "editor", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "editorView", "button", 10, 10, 300, 252,
     "look=sewEditorView model=sewEditor style=EditorView show=select(sewEditorAction(15), 1)"},
    {3, "", "button", 320, 10, 74, 24, "look=sewTestKey(Apply) model=sewEditorAction(0) click=select(sewEditorAction(0), 1)"},
    {3, "", "button", 398, 10, 74, 24, "look=sewTestKey(New) model=sewEditorAction(1) click=select(sewEditorAction(1), 1)"},
    {3, "", "button", 320, 36, 74, 24, "look=sewTestKey(Undo) model=sewEditorAction(17) click=select(sewEditorAction(17), 1)"},
    {3, "", "button", 398, 36, 74, 24, "look=sewTestKey(Redo) model=sewEditorAction(18) click=select(sewEditorAction(18), 1)"},
    {3, "", "button", 320, 62, 74, 24, "look=sewTestKey(Delete) model=sewEditorAction(2) click=select(sewEditorAction(2), 1)"},
    {3, "", "button", 398, 62, 74, 24, "look=sewTestKey(Triple) model=sewEditorAction(11) click=select(sewEditorAction(11), 1)"},
    {3, "", "button", 320, 88, 74, 24, "look=sewTestKey(Mirror) model=sewEditorAction(4) click=select(sewEditorAction(4), 1)"},
    {3, "", "button", 398, 88, 74, 24, "look=sewTestKey(Reverse) model=sewEditorAction(12) click=select(sewEditorAction(12), 1)"},
    {3, "", "button", 320, 114, 74, 24, "look=sewTestKey(Grid) model=sewEditorAction(16) click=select(sewEditorAction(16), 1)"},
    {3, "", "button", 398, 114, 74, 24, "look=sewTestKey(Play) model=sewEditorAction(13) click=select(sewEditorAction(13), 1)"},
    {3, "", "button", 320, 140, 74, 24, "look=sewTestKey(Import) model=sewEditorAction(20) click=select(sewEditorAction(20), 1)"},
    {3, "", "button", 398, 140, 74, 24, "look=sewTestKey(GoTo) model=sewEditorAction(19) click=select(sewEditorAction(19), 1)"},
    {3, "", "button", 320, 166, 74, 24,
     "look=sewTestKey(Point) model=sewEditorTouchMode(0) click=select(sewEditorTouchMode(0), 1)"},
    {3, "", "button", 398, 166, 74, 24,
     "look=sewTestKey(Freehand) model=sewEditorTouchMode(1) click=select(sewEditorTouchMode(1), 1)"},
    {3, "", "button", 320, 192, 74, 24,
     "look=sewTestKey(Pan) model=sewEditorTouchMode(2) click=select(sewEditorTouchMode(2), 1)"},
    {3, "", "button", 398, 192, 74, 24,
     "look=sewTestKey(Move) model=sewEditorTouchMode(3) click=select(sewEditorTouchMode(3), 1)"},
    {3, "", "button", 320, 218, 74, 24, "look=sewTestKey(Duplicate) model=sewEditorAction(3) click=select(sewEditorAction(3), 1)"},
    {3, "editorBack", "button", 398, 218, 74, 24, "look=sewTestKey(Back) nav=pages:0"},
    {3, "editorSize", "panel", 320, 246, 100, 24, "look=sewTestText model=sewEditorSize"},
    {3, "editorPoint", "panel", 424, 246, 48, 24, "look=sewTestText model=sewEditor"},
    {1, "tooFast", "deck", 90, 14, 210, 30, "model=sewFabricTooFast look=plain"},
    {2, "", "panel", 0, 0, 210, 30, "look=plain"},
    {2, "tooFastWarning", "panel", 0, 0, 210, 30, "look=sewTestWarning"},
};
// The first number of a node is its depth, and a node belongs to the nearest one above it with a
// smaller depth. The order therefore matters: nav=pages:0, 1 and 2 count the panels of depth 2
// under the deck, which are drawings, advisor and editor. In the same way the tooFast deck shows
// its empty panel for 0 and the warning for 1.
constexpr UICZorva::screens::Segment kSegments[] = {{kNodes}};
// Looks are named by the nodes, and '$1' stands for the argument given there: sewTestKey(Undo)
// draws the label Undo. The parts s0, s1 and s2 describe the appearance by state.
constexpr UICZorva::screens::LookDef kLooks[] = {
    {"sewTestPage", "s0: frame 1, fill (20,40,60)"},
    {"sewTestView", "s0: frame 2, fill (50,50,50), line (120,120,120), content (model) at C0/C0"},
    {"sewTestText", "s0: frame 2, fill (230,230,230), line (120,120,120), value f1 (0,0,0) at C0/C0"},
    {"sewTestLabel", "s0: frame 1, label '$1' f1 (0,0,0) at L4/C0"},
    {"sewTestKey",
     "s0: frame 4, fill (216,216,216), label '$1' f1 (0,0,0) at C0/C0; s2: frame 4, fill (240,192,64), label '$1' f1 (0,0,0) at C0/C0"},
    {"sewTestEntry",
     "s0: frame 2, fill (244,244,244), line (120,120,120), content (model) at L4/C0*, value f1 (0,0,0) at C0/C0; "
     "s2: frame 2, fill (48,112,192), line (0,0,0), content (model) at L4/C0*, value f1 (255,255,255) at C0/C0"},
    // Grey while the embroidery module may not be calibrated.
    {"sewTestAllowed",
     "s0: frame 4, fill (96,192,96), label '$1' f1 (0,0,0) at C0/C0; s1: frame 4, fill (160,160,160), label '$1' f1 (96,96,96) at C0/C0"},
    {"sewTestWarning", "s0: frame 2, fill (255,200,0), line (0,0,0), label 'FABRIC TOO FAST' f1 (0,0,0) at C0/C0"},
    // No fill of its own: the page shows through, also while a finger is on it.
    {"sewEditorView", "s0: frame 2, line (120,120,120), content (model) at C0/C0"},
};

// Constructed with the program's static objects, so the description is handed over whether or not
// a test window is ever opened.
const UICZorva::screens::CDescriptionRegistration kSewTestRegistration(&CUIWinSewTest::description);

}  // namespace

std::string CUIWinSewTest::builtInEntry()
{
    CSewPatternControlStandIn::CEntry entry;
    MMU::CRcPtrConst<MSBI::CSewCombinationStitches> stitches = builtInCombination();
    // Walks patterns, segments and stitches through their begin and next functions until null. For
    // the built-in combination this gives two patterns, each with a segment of four stitches and
    // one of two.
    for (const MSBI::CSewPatternStitches* p = stitches->begin(); p != nullptr; p = stitches->nextPattern(p)) {
        CSewPatternControlStandIn::CPatternText pattern;
        pattern.repeat = p->getSecondValue();
        for (const MSBI::CSewSegmentStitches* s = p->begin(); s != nullptr; s = p->nextSegment(s)) {
            CSewPatternControlStandIn::CPatternText::CSegment segment{s->getFirstValue(), s->getSecondValue(), {}};
            // Carries over only the relative move of a stitch; its other fields are not part of
            // the entry.
            for (const MSBI::CSewStitch* t = s->begin(); t != nullptr; t = s->nextStitch(t)) segment.stitches.emplace_back(t->dx, t->dy);
            pattern.segments.push_back(segment);
        }
        entry.patterns.push_back(pattern);
    }
    return CSewPatternControlStandIn::format(entry);
}

const UICZorva::screens::Description& CUIWinSewTest::description()
{
    // Built at the first call and the same object from then on, so references to it stay valid,
    // such as the one given to CScreenContent.
    static const UICZorva::screens::Description screen{"CUIWinSewTest", kSegments, kLooks, {}, &sewTestWords()};
    return screen;
}

CUIWinSewTest::CUIWinSewTest() = default;

CUIWinSewTest::~CUIWinSewTest()
{
    close();
    m_content.reset();
    if (m_combination != nullptr) {
        m_combination->deinitialize(nullptr);
        m_combination->terminate();
        m_combination = nullptr;
    }
    if (m_footWarning != nullptr) m_footWarning->terminate();
    if (m_footList != nullptr) m_footList->terminate();
    m_standInLoads.reset();
    if (m_standIn) m_standIn->unsubscribe();
}

bool CUIWinSewTest::isEnabled()
{
    // An absent value and the value 0 both mean off.
    const std::optional<std::uint32_t> value = host::currentUserRegistry().readValue32(kRegistryKey, kRegistryValue);
    return value && *value != 0;
}

void CUIWinSewTest::openIfEnabled(PegThing* parent, CUICSewWin* sewWindow)
{
    if (!isEnabled() || !parent) return;
    // The window is created once and reused after a close. The pointer must be set before build,
    // since makeFootList reads it while the screen is being built. Calling this with the screen
    // already shown changes nothing.
    if (!s_openTestWindow) s_openTestWindow = new CUIWinSewTest;
    s_openTestWindow->build(parent, sewWindow);
}

void CUIWinSewTest::closeOpen()
{
    // Deleting null does nothing, so this may be called with no window open. With the pointer
    // cleared, a late load callback finds no window and gives up.
    delete s_openTestWindow;
    s_openTestWindow = nullptr;
}

CUIWinSewTest* CUIWinSewTest::getOpen()
{
    return s_openTestWindow;
}

bool CUIWinSewTest::isShown() const
{
    // Content alone is not enough: close releases the screen but keeps the content object, so the
    // root has to be checked as well.
    return m_content && m_content->getRoot() != nullptr;
}

void CUIWinSewTest::build(PegThing* parent, CUICSewWin* sewWindow)
{
    // Models are created only when missing, so they survive a close and a second build reuses
    // them. The view settings and the widget callbacks are set again on each build.
    if (!parent || isShown()) return;
    // The editor comes from the sewing window. Without one the screen is still built, but the
    // editor words yield no models and no touches are connected. A later build with a window fills
    // it in.
    if (m_editor.isNull() && sewWindow != nullptr) m_editor = sewWindow->getStitchEditor();
    // Comes before the pattern, which is given a plain pointer to this record.
    if (!m_position) m_position = std::make_unique<CSewPositionRecord>();
    if (m_pattern.isNull()) m_pattern = new CUICSewStitchSnapshotPattern(m_position.get(), builtInPattern());
    if (m_combination == nullptr) {
        m_combination = new CUICSewStitchSnapshotCombination;
        m_combination->create();
        // The combination is created and bound to the current working thread before either branch
        // initializes it.
        m_combination->startOnThread(THM::CThreadMgr::instance().getCurrentWorkingThread());
        if (standInEnabled()) {
            m_standIn = std::make_unique<CSewPatternControlStandIn>();
            m_standIn->subscribe(5);
            m_standInLoads = std::make_unique<CSewPatternControlStandIn::CLoadReceiver>(m_standIn.get());
            m_combination->initialize(UICI::CUIConfirmationTokenPtr(new UICI::CUIConfirmationToken(new CLoadWhenReady(m_standIn.get()))));
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinSewTest: stand-in on the bus");
        } else {
            m_combination->initialize(nullptr);
            m_combination->updateStitchData(builtInCombination(), true);
        }
    }
    if (m_footWarning == nullptr) {
        // The warning model gets a plain pointer to these parameters, so they are created first
        // and kept in the window.
        m_parameters = std::make_unique<UICI::CUIParameters>();
        m_footWarning = new CUICSewModelPresserFootWarning(m_parameters.get());
        m_footWarning->create();
    }
    if (m_footList == nullptr) {
        m_footList = new CUICSewModelFootList;
        m_footList->create();
    }
    for (const std::int32_t type : {31, 32, 35, 44}) {
        // The number makes the bitmap's name: type 31 loads patterntype_31. The action is run at
        // once, and the counted pointer lets go of it at the end of each pass.
        const std::string name = "patterntype_" + std::to_string(type);
        MMU::CRcPtr<UICI::IUIAction> action(CUICSewStitchSnapshot::createSetPatternTypeIconAction(
            type, new UIF::CUIFLoadableBitmapProvider(name.c_str())));
        action->execute(0.0f);
    }
    // The name must equal the style of the nodes pattern and editorView. Both widgets therefore
    // draw through this one view, and CTouchInput::onPointer finds it by the same name. A setting
    // changed here affects both pages.
    CUICSewStitchView* view = CUICSewStitchView::getOrCreate("EditorView");
    view->setSnapshot(m_pattern.get());
    view->mappingMode = 5;
    // Sixteen pixels to 1000 model units, which is one millimetre of the built-in pattern: its
    // zigzag, 3000 wide, takes 48 pixels at this scale.
    view->getMapping().setScale(16, 1000);
    view->yOffset = 40;
    view->gridColor = UIF::CUIFColor(90, 90, 90);
    view->lineColor = UIF::CUIFColor(250, 250, 250);
    view->lineWidth = 2;
    view->marker = true;
    view->bandColor = UIF::CUIFColor(90, 90, 90);
    if (!m_content) m_content = std::make_unique<UICZorva::screens::CScreenContent>(description());
    // Widgets can be looked up only after a successful build. If it fails, the models stay and the
    // next call tries again.
    if (m_content->build(parent, this)) {
        if (UIF::CUIFWidget* view = m_content->find("combination")) {
            // The flag is added to the style the widget already has, so the bits set by the screen
            // builder are kept.
            view->Style(view->Style() | CUICSewStitchSnapshot::STYLE_SEWING_VIEW);
            view->setStep(20.0f);
            view->addPosAction(m_combination->createSelectPatternAction());
        }
        if (UIF::CUIFWidget* view = m_content->find("editorView"); view && !m_editor.isNull()) {
            CUIStitchEditor::CTouchInput* touch = m_editor->getTouchInput();
            // Press, move and release all go to the same object, which follows the touch in its
            // own state. Without the release it would never return to state 0 or record an undo
            // step.
            view->addPosAction(touch);
            view->addPointerMoveAction(touch);
            view->addPointerUpAction(touch);
        }
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "CUIWinSewTest: screen built");
    }
}

void CUIWinSewTest::close()
{
    // Releases the screen but keeps the content object and the models for the next build. The
    // destructor calls this too, so it must also work when nothing was ever built.
    if (m_content) m_content->release();
}

}  // namespace UICSew
