/*
 * Collects the cards, looks and words of the service test pages and supplies what those pages
 * share. Each group of pages registers itself through a CServiceTestPages object at program start;
 * later the segments, looks and vocabulary are put together from the groups in the order of their
 * rank. CServiceTestPage is the builder a group uses to write one page as rows of nodes whose
 * attribute texts it keeps alive. The words defined here tie those attributes to the service
 * window's models and actions when the tree is built, and a missing window or part is reported
 * through the build context.
 */
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <algorithm>

#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICUtil/CUIActionAlterParameter.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICUtil/CUIActionSaveRestoreParams.h"
#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/screens/CUIWinService.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ServiceInfoPages.h"
#include "ui/UIF/CUIFActions.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

constexpr LookDef kServiceTestLooks[] = {
    // $1 the letter, $2 the picture.
    {"serviceTestSymbol", "s0: frame 2, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*, back $2 at C0/C0"},
    {"serviceOkText",
     "s0: frame 4, value f4 (0,0,0) at C0/C0, back OK at C0/C0; s2: frame 6, fill (0,255,255), value f5 (0,0,0) at C0/C0*"},
    {"serviceEscText",
     "s0: frame 4, value f4 (0,0,0) at C0/C0, back ESC at C0/C0; s2: frame 6, fill (0,255,255), value f5 (0,0,0) at C0/C0*"},
    {"serviceStatusLine", "s0: frame 1, value f5 (0,0,0) at C0/C0*"},
    // A state card's text: $1 the text, $2 to $4 its colour.
    {"serviceStateText", "s0: frame 1, label '$1' f5 ($2,$3,$4) at R10/C0*"},
};

// One registered group. The spans only point at the group's tables, so those must have static
// storage; the vocabulary and the looks copy the entries out when they are put together.
struct CTestGroup {
    int rank;
    CServiceTestPages::Cards cards;
    std::span<const LookDef> looks;
    std::span<const CModelWord> models;
    std::span<const CActionWord> actions;
    std::span<const CWiringWord> wiring;
};

// Filled by the groups' start-up objects, read once the program runs.
std::vector<CTestGroup>& serviceTestGroups()
{
    // A local static is created on first use, so a group's start-up object in another source file
    // can register before this file's own globals are initialised. A plain global vector would not
    // guarantee that.
    static std::vector<CTestGroup> groups;
    return groups;
}

// Sorts a copy by rank, because the registration order across source files is not fixed by the
// language. Ranks 34, 19, 33 and 24 come out as 19, 24, 33, 34 however they registered. Groups of
// equal rank keep their registration order, so groups in different files need different ranks if
// their order matters.
std::vector<CTestGroup> rankedTestGroups()
{
    std::vector<CTestGroup> groups = serviceTestGroups();
    std::stable_sort(groups.begin(), groups.end(), [](const CTestGroup& a, const CTestGroup& b) { return a.rank < b.rank; });
    return groups;
}


// A model or action of the window that must exist once the window is there.
template <typename T>
T* testRequired(CBuildContext& context, T* object, const char* what)
{
    if (!object) context.fail(std::string("the window has no ") + what);
    return object;
}

// One maker for all plain window models: Get fetches the model and What names it in the error
// text. Without a window requiredServiceWindow has already reported, so null is returned with no
// second message.
template <CUIFPresentationModel* (*Get)(UICSrc::CUICSrcWinService&), const char* What>
CUIFPresentationModel* makeTestWindowModel(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, Get(*window), What) : nullptr;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kTestStateName[] = "test state model";
constexpr char kTestStartStopName[] = "start/stop model";
constexpr char kTestStartStepName[] = "start/step model";
constexpr char kTestCancelName[] = "cancel-confirmation model";
constexpr char kTestOkName[] = "OK-confirmation model";
constexpr char kTestRunnerName[] = "script runner";

// These wrappers give the window's getters one common signature, converting each result to the
// presentation model type that makeTestWindowModel expects.
CUIFPresentationModel* loopState(UICSrc::CUICSrcWinService& w) { return w.getModelState(); }
CUIFPresentationModel* loopStartStop(UICSrc::CUICSrcWinService& w) { return w.getModelStartStop(); }
CUIFPresentationModel* loopStartStep(UICSrc::CUICSrcWinService& w) { return w.getModelStartStep(); }
CUIFPresentationModel* loopCancelVisible(UICSrc::CUICSrcWinService& w) { return w.getModelUserConfirmationCancel(); }
CUIFPresentationModel* loopOkVisible(UICSrc::CUICSrcWinService& w) { return w.getModelUserConfirmationOK(); }
CUIFPresentationModel* loopRunner(UICSrc::CUICSrcWinService& w) { return w.getModelScriptRunner(); }

IUIFActionCB* makeTestStart(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    // The typed value model is needed here, so this does not go through loopStartStop. The action
    // selects 1 in the same model that the word startStop shows, which is how a page with
    // show=startTest starts its test.
    UIF::CUIFValueModel* model = window ? testRequired(context, window->getModelStartStop(), kTestStartStopName) : nullptr;
    return model ? new UIF::CUIFActionSelectValue(model, 1.0f) : nullptr;
}

IUIFActionCB* makeTestConfirmOk(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, window->getActionUserConfirmationOK(), "OK confirmation") : nullptr;
}

IUIFActionCB* makeTestConfirmCancel(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, window->getActionUserConfirmationCancel(), "cancel confirmation") : nullptr;
}

IUIFActionCB* makeTestClearTemp(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, window->getActionParamClearSettings(), "clear of the TEMP layer") : nullptr;
}

// saveParam and restoreParams both get their keeper here, from the same window, so that a restore
// can work on what the save actions kept.
UICUtil::CUIActionSaveRestoreParams* testSaveRestoreOf(CBuildContext& context)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, window->getActionSaveRestoreParams(), "parameter save and restore") : nullptr;
}

IUIFActionCB* makeTestSaveParam(CBuildContext& context, const CRef& ref)
{
    UICUtil::CUIActionSaveRestoreParams* keeper = testSaveRestoreOf(context);
    return keeper ? keeper->createSaveAction(ref.args[0].toInt()) : nullptr;
}

IUIFActionCB* makeTestRestoreParams(CBuildContext& context, const CRef&)
{
    UICUtil::CUIActionSaveRestoreParams* keeper = testSaveRestoreOf(context);
    return keeper ? keeper->createRestoreAction() : nullptr;
}

IUIFActionCB* makeTestCalibrateTouch(CBuildContext& context, const CRef&)
{
    // The touch calibration belongs to this interface's own window class, hence the narrower cast.
    // A wrong window and a missing action give the same message.
    auto* window = dynamic_cast<CUIWinService*>(context.getAdapter());
    return testRequired(context, window ? window->getCalibrateTouchAction() : nullptr, "touch calibration");
}

IUIFActionCB* makeTestApplyAndSave(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? testRequired(context, window->getActionParamApplyAndSave(), "apply and save of the parameters") : nullptr;
}

// Needs no window, only the argument: an empty result accepts the parameter, otherwise the text
// names the id that takes no number.
std::string checkTestChangeParam(const CRef& ref)
{
    const std::int32_t id = ref.args[0].toInt();
    return UICUtil::CUIActionChangeParameter::accepts(id) ? std::string()
                                                          : "changeParam: parameter " + std::to_string(id) + " takes no number";
}

IUIFActionCB* makeTestChangeParam(CBuildContext&, const CRef& ref)
{
    // The value is narrowed to float; changeParam(429, 1) requests 1.0 for parameter 429.
    return new UICUtil::CUIActionChangeParameter(ref.args[0].toInt(), float(ref.args[1].number));
}

const CModelWord kServiceTestModels[] = {
    {"testState", "", true, &makeTestWindowModel<&loopState, kTestStateName>},
    {"startStop", "", true, &makeTestWindowModel<&loopStartStop, kTestStartStopName>},
    {"startStep", "", true, &makeTestWindowModel<&loopStartStep, kTestStartStepName>},
    {"cancelVisible", "", false, &makeTestWindowModel<&loopCancelVisible, kTestCancelName>},
    {"okVisible", "", false, &makeTestWindowModel<&loopOkVisible, kTestOkName>},
    {"scriptRunner", "", false, &makeTestWindowModel<&loopRunner, kTestRunnerName>},
};

const CActionWord kServiceTestActions[] = {
    {"startTest", "", &makeTestStart},         {"confirmOk", "", &makeTestConfirmOk},   {"confirmCancel", "", &makeTestConfirmCancel},
    {"clearTemp", "", &makeTestClearTemp},         {"saveParam", "p", &makeTestSaveParam},  {"restoreParams", "", &makeTestRestoreParams},
    {"calibrateTouch", "", &makeTestCalibrateTouch}, {"applyAndSave", "", &makeTestApplyAndSave},
    {"changeParam", "pf", &makeTestChangeParam, &checkTestChangeParam},
};

}  // namespace

// The page's root goes in first at depth 0 and fills the 480 x 272 screen; rows added at depth 1
// hang below it. The sub-mode serves as the card value, so 62 with "look=plain show=startTest"
// gives "status card=62 look=plain show=startTest".
CServiceTestPage::CServiceTestPage(const std::string& id, int cardValue, const std::string& attrs)
{
    add(0, id, "panel", 0, 0, 480, 272, "status card=" + std::to_string(cardValue) + " " + attrs);
}

// Nodes hold bare character pointers, so the page must outlive every use of its segment. m_texts
// must also leave its strings in place as it grows, since a short string may store its characters
// inside the string object itself.
const char* CServiceTestPage::keep(const std::string& text) { return m_texts.emplace_back(text).c_str(); }

CServiceTestPage& CServiceTestPage::add(int depth, const std::string& id, const char* kind, int x, int y, int w, int h,
                                        const std::string& attrs)
{
    // id and attrs are copied through keep, but kind is stored as the pointer it came as and so
    // has to be a literal. Depth must fit 8 bits and the geometry 16 bits, as the casts do not
    // check.
    m_nodes.push_back({std::int8_t(depth), keep(id), kind, std::int16_t(x), std::int16_t(y), std::int16_t(w), std::int16_t(h),
                       keep(attrs)});
    return *this;
}

CServiceTestPage& CServiceTestPage::title(int depth, const std::string& text, int x, int w)
{
    return add(depth, "", "panel", x, 6, w, 30, "look=title('" + text + "')");
}

CServiceTestPage& CServiceTestPage::symbol(int depth, const std::string& letter, const std::string& picture, int w, int x,
                                           int y, int h)
{
    return add(depth, "", "panel", x, y, w, h, "look=serviceTestSymbol(" + letter + ", " + picture + ")");
}

CServiceTestPage& CServiceTestPage::ok(int depth, const std::string& id, bool withText, const std::string& click)
{
    std::string attrs = withText ? "model=cancelVisible look=serviceOkText" : "look=ok";
    attrs += " click=confirmOk";
    // The extra text is appended as it stands, so it must bring its own key: "click=applyAndSave"
    // gives "look=ok click=confirmOk click=applyAndSave", with the confirmation listed first.
    if (!click.empty()) attrs += " " + click;
    return add(depth, id, "button", 335, 222, 60, 44, attrs);
}

// withText takes precedence over steady, which only chooses between the two plain looks. As in ok,
// extra clicks follow the confirmation and carry their own key.
CServiceTestPage& CServiceTestPage::esc(int depth, const std::string& id, bool withText, const std::string& click, bool steady)
{
    std::string attrs = withText ? "model=cancelVisible look=serviceEscText" : steady ? "look=steadyBack" : "look=back";
    attrs += " click=confirmCancel";
    if (!click.empty()) attrs += " " + click;
    return add(depth, id, "button", 402, 222, 60, 44, attrs);
}

CServiceTestPage& CServiceTestPage::status(int depth, const std::string& id, int x, int y, int w, int h, const std::string& look)
{
    return add(depth, id, "panel", x, y, w, h, "model=scriptRunner look=" + look);
}

CServiceTestPage& CServiceTestPage::stateDeck(int depth, const std::string& id, int x, int y, int w, int h, const std::string& look)
{
    // The state model is shared by the whole window, so keepRange stops the deck from fitting the
    // model's range to its own cards.
    return add(depth, id, "deck", x, y, w, h, "model=testState keepRange look=" + look);
}

// Sits at 0, 0 of its parent; to land in a state deck it needs a depth one greater than the deck's
// and should follow it directly or after its other cards.
CServiceTestPage& CServiceTestPage::stateCard(int depth, int w, int h, const std::string& look)
{
    return add(depth, "", "panel", 0, 0, w, h, "status look=" + look);
}

CServiceTestPages::CServiceTestPages(int rank, Cards cards, std::span<const LookDef> looks, std::span<const CModelWord> models,
                                     std::span<const CActionWord> actions, std::span<const CWiringWord> wiring)
{
    // Only the function pointer is stored, so no page is built during start-up; the pages come
    // into being when serviceTestSegments first calls it.
    serviceTestGroups().push_back({rank, cards, looks, models, actions, wiring});
}

std::vector<Segment> serviceTestSegments(std::int8_t cardDepth)
{
    std::vector<Segment> segments;
    for (const CTestGroup& group : rankedTestGroups()) {
        // Works on a copy of each segment, so the shift does not touch the group's page and
        // repeated calls do not add up. With a cardDepth of 2, a segment at depth 0 moves to 2.
        for (Segment segment : group.cards()) {
            segment.depth = std::int8_t(segment.depth + cardDepth);
            segments.push_back(segment);
        }
    }
    return segments;
}

// The shared looks come first, then those of the groups by rank. The list is put together anew on
// each call, unlike the vocabulary below.
std::vector<LookDef> serviceTestLooks()
{
    std::vector<LookDef> looks(std::begin(kServiceTestLooks), std::end(kServiceTestLooks));
    for (const CTestGroup& group : rankedTestGroups()) looks.insert(looks.end(), group.looks.begin(), group.looks.end());
    return looks;
}

const CVocabulary& serviceTestWords()
{
    // Runs once, on the first call; a group that registered after that would have its cards listed
    // but its words missing. The object is never deleted, so vocabularies built on top of it can
    // keep their pointer.
    static const CVocabulary* words = [] {
        std::vector<CModelWord> models;
        std::vector<CActionWord> actions;
        std::vector<CWiringWord> wiring;
        for (const CTestGroup& group : rankedTestGroups()) {
            models.insert(models.end(), group.models.begin(), group.models.end());
            actions.insert(actions.end(), group.actions.begin(), group.actions.end());
            wiring.insert(wiring.end(), group.wiring.begin(), group.wiring.end());
        }
        models.insert(models.end(), std::begin(kServiceTestModels), std::end(kServiceTestModels));
        actions.insert(actions.end(), std::begin(kServiceTestActions), std::end(kServiceTestActions));
        return new CVocabulary(&serviceInfoWords(), std::move(models), std::move(actions), std::move(wiring));
    }();
    return *words;
}

// For makers that cannot work without the window, including those of the page groups: it reports
// the failure itself, so a caller that gets null only has to return null.
UICSrc::CUICSrcWinService* requiredServiceWindow(CBuildContext& context)
{
    auto* window = dynamic_cast<UICSrc::CUICSrcWinService*>(context.getAdapter());
    if (!window) context.fail("the window is no service window");
    return window;
}

}  // namespace UICZorva::screens
