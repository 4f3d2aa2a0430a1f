/*
 * Supplies the words a KMT screen description can use for models, actions and wiring, on top of
 * the base vocabulary. kmtWords() pairs each word with an argument signature and a small factory,
 * which receives the build context and the parsed reference. Some factories hand out shared
 * instances, some ask the sewing window behind the context's adapter, and others create a new
 * object around models or actions that the context resolves. Where that window or a nested
 * reference cannot be resolved, the result is null, or false for wiring, so nothing half connected
 * is built.
 */
#include "ui/UICZorva/screens/KmtScreen.h"

#include <array>
#include <iterator>

#include "ui/UICSew/CUICSewModelASLFabricTooFast.h"
#include "ui/UICUtil/CUIActionDoubleClick.h"
#include "ui/UICUtil/CUIActionEditParameter.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UICUtil/CUIModelMaindriveRunning.h"
#include "ui/UICUtil/CUIModelModifiedPercentage.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIActionStopUSC.h"
#include "ui/UICZorva/CUIModelActiveHandleType.h"
#include "ui/UICZorva/CUIModelKMTMode.h"
#include "ui/UICZorva/CUIProfile.h"
#include "ui/UICZorva/CUIRealStitchView.h"
#include "ui/UICZorva/screens/CUIWinKMT.h"
#include "ui/UICZorva/screens/KmtEmptyBobbinModel.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// The cast yields null when the adapter is absent or is some other kind of window, so both callers
// test the result before using it.
UICSew::CUICSewWin* sewWindowOf(CBuildContext& context)
{
    return dynamic_cast<UICSew::CUICSewWin*>(context.getAdapter());
}

CUIFPresentationModel* makeActive(CBuildContext& context, const CRef&)
{
    UICSew::CUICSewWin* window = sewWindowOf(context);
    return window ? window->getModelActive() : nullptr;
}

CUIFPresentationModel* makeKmtMode(CBuildContext&, const CRef&)
{
    return CUIModelKMTMode::getInstance();
}

CUIFPresentationModel* makeProfile(CBuildContext&, const CRef&)
{
    return CUIProfile::getInstance();
}

// The argument is the id of a setting's value. The table row for this word also names
// checkProfileParam, which accepts only the value ids found in CUIProfile::kSettings.
CUIFPresentationModel* makeProfileParam(CBuildContext&, const CRef& ref)
{
    return CUIProfile::getInstance()->getParamModel(ref.args[0].toInt());
}

// An empty string means the reference is accepted; otherwise the text says what is wrong with it.
// Only a setting's value id matches, so its presets id is refused unless that number is also some
// setting's value id.
std::string checkProfileParam(const CRef& ref)
{
    for (const CUIProfile::CSetting& setting : CUIProfile::kSettings) {
        if (ref.args[0].toInt() == setting.value) return {};
    }
    return "profileParam: " + ref.args[0].format() + " is not a profile setting";
}

CUIFPresentationModel* makeProfileName(CBuildContext&, const CRef& ref)
{
    return CUIProfile::getInstance()->newNameModel(ref.args[0].toInt());
}

CUIFPresentationModel* makeProfileActionEnabled(CBuildContext&, const CRef& ref)
{
    return CUIProfile::getInstance()->newActionEnabledModel(ref.args[0].toInt());
}

IUIFActionCB* makeNewProfile(CBuildContext&, const CRef&)
{
    return CUIProfile::getInstance()->newActionNewProfile();
}

IUIFActionCB* makeSaveProfile(CBuildContext&, const CRef& ref)
{
    return CUIProfile::getInstance()->newActionSave(ref.args[0].toInt());
}

IUIFActionCB* makeDeleteProfile(CBuildContext&, const CRef& ref)
{
    return CUIProfile::getInstance()->newActionDelete(ref.args[0].toInt());
}

IUIFActionCB* makeChangeParam(CBuildContext&, const CRef& ref)
{
    return new UICUtil::IUIWinMsgBox::CActionChangeParam(ref.args[0].toInt(), nullptr, nullptr);
}

CUIFPresentationModel* makeDriveRunning(CBuildContext&, const CRef&)
{
    return UICUtil::CUIModelMaindriveRunning::getInstance();
}

CUIFPresentationModel* makeFabricTooFast(CBuildContext&, const CRef&)
{
    return UICSew::CUICSewModelASLFabricTooFast::getInstance();
}

// The second argument acts as a flag: 0 passes false, and any other number, such as 1, passes
// true. Nothing is created when the source model cannot be resolved.
CUIFPresentationModel* makeModifiedPercentage(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFValueModel* source = context.valueModel(ref.args[0]);
    return source ? new UICUtil::CUIModelModifiedPercentage(source, ref.args[1].toInt() != 0) : nullptr;
}

CUIFPresentationModel* makeRealStitch(CBuildContext&, const CRef&)
{
    return new CUIRealStitchView;
}

// CUIActionStopUSC wraps a UICI::IUIAction, while the context hands out IUIFActionCB pointers,
// hence the cast. A null from the context also fails the cast, so an unresolved action and one of
// the wrong type both end in this message.
UICI::IUIAction* uiAction(CBuildContext& context, const CRef& ref)
{
    auto* action = dynamic_cast<UICI::IUIAction*>(context.action(ref));
    if (!action) context.fail("'" + ref.format() + "' is not a UI action");
    return action;
}

IUIFActionCB* makeSewMode(CBuildContext&, const CRef& ref)
{
    return UICUtil::CUIActionInvokeSYMModeFactory::createChangeSystemMode(ref.args[0].toInt(), ref.args[1].toInt());
}

IUIFActionCB* makeStopUSC(CBuildContext& context, const CRef& ref)
{
    UICI::IUIAction* wrapped = uiAction(context, ref.args[0]);
    // Null must not reach the constructor from here: CUIActionStopUSC(nullptr) is the form
    // stopUSCOnly builds, so an unresolved action would quietly turn into a stop with no wrapped
    // action.
    return wrapped ? new CUIActionStopUSC(wrapped) : nullptr;
}

IUIFActionCB* makeStopUSCOnly(CBuildContext&, const CRef&)
{
    return new CUIActionStopUSC(nullptr);
}

// Without the application's model (a window built on its own) no handles count as attached.
CUIFPresentationModel* makeActiveHandleType(CBuildContext&, const CRef&)
{
    if (CUIModelActiveHandleType* model = CUIModelActiveHandleType::getInstance()) return model;
    // The fallback is built with 0 and given the bounds 0 to 2, so readers of its minimum and
    // maximum still find a defined range.
    auto* none = new UIF::CUIFDefaultValueModel(0.0f);
    none->setMin(0.0f);
    none->setMax(2.0f);
    return none;
}

// Both references are resolved before either is tested, so a problem in the second one still comes
// to light when the first has failed. The double-click action is created only when both exist.
IUIFActionCB* makeDoublePress(CBuildContext& context, const CRef& ref)
{
    IUIFActionCB* single = context.action(ref.args[0]);
    IUIFActionCB* twice = context.action(ref.args[1]);
    return single && twice ? new UICUtil::CUIActionDoubleClick(single, twice) : nullptr;
}

CUIFPresentationModel* makeEmptyBobbin(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFValueModel* fill = context.valueModel(ref.args[0]);
    UIF::CUIFValueModel* monitor = context.valueModel(ref.args[1]);
    return fill && monitor ? new CKmtEmptyBobbinModel(fill, monitor) : nullptr;
}

CUIFPresentationModel* makeObservables(CBuildContext&, const CRef& ref)
{
    return new UICUtil::CUIModelObservables(ref.args[0].text);
}

IUIFActionCB* makeEditParameter(CBuildContext&, const CRef& ref)
{
    return new UICUtil::CUIActionEditParameter(ref.args[0].toInt(), ref.args[1].toInt());
}

// Reports through the context and returns null both when the adapter is not a sewing window and
// when that window has no delegator, so the caller needs no message of its own.
UICUtil::CUIVFMActionDelegator* delegatorOf(CBuildContext& context)
{
    UICSew::CUICSewWin* window = sewWindowOf(context);
    UICUtil::CUIVFMActionDelegator* delegator = window ? window->getVFMActionDelegator() : nullptr;
    if (!delegator) context.fail("the window has no virtual-function delegator");
    return delegator;
}

// vfRoute(widget, function, action): the function runs the action while the widget is shown.
bool wireVfRoute(CBuildContext& context, const CRef& ref)
{
    UICUtil::CUIVFMActionDelegator* delegator = delegatorOf(context);
    if (!delegator) return false;
    // routeWhileShown takes the function number separately, so the three arguments are regrouped
    // into a two-argument call. For example, vfRoute(ok, 5, stopUSCOnly) becomes route(ok,
    // stopUSCOnly), with 5 passed beside it.
    CRef actionRef;
    actionRef.type = CRef::Type::Call;
    actionRef.text = "route";
    actionRef.args = {ref.args[0], ref.args[2]};
    return routeWhileShown(context, *delegator, actionRef, ref.args[1].toInt(), "vfRoute");
}

// The parameters the models read by themselves.
constexpr auto kProfileReads = [] {
    // Slot 0 holds the profile index, and each setting then adds its presets id and its value id;
    // three settings would give 1 + 2 * 3 = 7 entries. The size and the loop must stay in step.
    // Because this runs at compile time, writing past the end fails the build, but a slot left
    // unfilled would stay 0 without any error.
    std::array<std::int32_t, 1 + 2 * std::size(CUIProfile::kSettings)> ids{CUIProfile::kIndex};
    std::size_t n = 1;
    for (const CUIProfile::CSetting& setting : CUIProfile::kSettings) {
        ids[n++] = setting.presets;
        ids[n++] = setting.value;
    }
    return ids;
}();
// Shared by profileParam, profileName and profileActionEnabled. If one of these models starts to
// read a further parameter, the list has to grow with it.
constexpr std::int32_t kProfileListReads[] = {CUIProfile::kIndex, CUIProfile::kNames};
constexpr std::int32_t kKmtModeReads[] = {CUIModelKMTMode::kShotMode, CUIModelKMTMode::kStitchDensity};
constexpr std::int32_t kRealStitchReads[] = {CUIRealStitchView::kStitchDensity};
constexpr std::int32_t kHandleTypeReads[] = {CUIModelActiveHandleType::kCurrentDisplay, CUIModelActiveHandleType::kFrontAttachedParameter,
                                             CUIModelActiveHandleType::kFrontSafety, CUIModelActiveHandleType::kRearAttached};

}  // namespace

const CVocabulary& kmtWords()
{
    // Created on the first call and deliberately left allocated, so its destructor does not run at
    // exit and references to it stay valid. In the signatures, v arguments go through valueModel,
    // a arguments through action, s is used as text, and p and i are read as integers. The
    // factories index ref.args without checking its size, so a signature must keep at least as
    // many letters as its factory reads.
    static const CVocabulary* words = new CVocabulary(&CVocabulary::base(),
                                                      {
                                                          {"active", "", true, &makeActive},
                                                          {"kmtMode", "", true, &makeKmtMode, nullptr, kKmtModeReads},
                                                          {"profile", "", true, &makeProfile, nullptr, kProfileReads},
                                                          {"profileParam", "p", true, &makeProfileParam, &checkProfileParam, kProfileListReads},
                                                          {"profileName", "i", false, &makeProfileName, nullptr, kProfileListReads},
                                                          {"profileActionEnabled", "i", false, &makeProfileActionEnabled, nullptr, kProfileListReads},
                                                          {"driveRunning", "", true, &makeDriveRunning},
                                                          {"fabricTooFast", "", true, &makeFabricTooFast},
                                                          {"modifiedPercentage", "vi", true, &makeModifiedPercentage},
                                                          {"realStitch", "", false, &makeRealStitch, nullptr, kRealStitchReads},
                                                          {"observables", "s", true, &makeObservables},
                                                          {"emptyBobbin", "vv", true, &makeEmptyBobbin},
                                                          {"activeHandleType", "", true, &makeActiveHandleType, nullptr, kHandleTypeReads},
                                                      },
                                                      {
                                                          {"sewMode", "ii", &makeSewMode},
                                                          {"stopUSC", "a", &makeStopUSC},
                                                          {"doublePress", "aa", &makeDoublePress},
                                                          {"editParameter", "pi", &makeEditParameter},
                                                          {"stopUSCOnly", "", &makeStopUSCOnly},
                                                          {"newProfile", "", &makeNewProfile},
                                                          {"saveProfile", "i", &makeSaveProfile},
                                                          {"deleteProfile", "i", &makeDeleteProfile},
                                                          {"changeParam", "p", &makeChangeParam},
                                                      },
                                                      {{"vfRoute", "wia", &wireVfRoute}});
    return *words;
}

}  // namespace UICZorva::screens
