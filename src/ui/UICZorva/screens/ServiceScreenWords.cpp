/*
 * Turns words of the service screen's description into live objects: the sub-mode model, the mode,
 * PIN and single-press actions, and the routing of virtual functions. makeSubMode and wireVfRoute
 * reach the window through the build context's adapter and report a missing part through
 * context.fail; the other makers work from their arguments. serviceWords puts these words on top
 * of the test pages' vocabulary, which in turn rests on that of the info pages.
 */
#include "ui/UICZorva/screens/ServiceScreen.h"

#include <string>

#include "ui/UICUtil/CUIAccessCode.h"
#include "ui/UICUtil/CUIActionCheckPassword.h"
#include "ui/UICUtil/CUIActionDoubleClick.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIModelSYMMode.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UICZorva/screens/ServiceInfoPages.h"
#include "ui/UICZorva/screens/ServiceTestPage.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// Gives null when the adapter is no service window and reports nothing, so the caller has to;
// requiredServiceWindow reports by itself.
UICSrc::CUICSrcWinService* serviceWindowOf(CBuildContext& context)
{
    return dynamic_cast<UICSrc::CUICSrcWinService*>(context.getAdapter());
}

CUIFPresentationModel* makeSubMode(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = serviceWindowOf(context);
    UIF::CUIFPresentationModel* model = window ? window->getModelSYMSubMode() : nullptr;
    if (!model) context.fail("the window has no sub-mode model");
    return model;
}

IUIFActionCB* makeSrcMode(CBuildContext&, const CRef& ref)
{
    return UICSrc::CUICSrcWinService::createActionSrcMode(ref.args[0].toInt());
}

IUIFActionCB* makeSysMode(CBuildContext&, const CRef& ref)
{
    return UICUtil::CUIActionInvokeSYMModeFactory::createChangeSystemMode(ref.args[0].toInt(), ref.args[1].toInt());
}

// An empty result means the argument is accepted. For 'medium' the text is: pin: 'medium' is
// neither 'long' nor 'short'.
std::string checkPin(const CRef& ref)
{
    const std::string& kind = ref.args[0].text;
    return kind == "long" || kind == "short" ? std::string() : "pin: '" + kind + "' is neither 'long' nor 'short'";
}

// The PIN is read from the access codes when the tree is built; it is not kept here.
IUIFActionCB* makePin(CBuildContext& context, const CRef& ref)
{
    IUIFActionCB* action = context.action(ref.args[1]);
    if (!action) return nullptr;
    // Any kind other than 'long' ends up with the short PIN here; checkPin is what tells a
    // misspelt kind apart.
    const std::string pin =
        ref.args[0].text == "long" ? UICUtil::CUIAccessCode::servicePin() : UICUtil::CUIAccessCode::shortServicePin();
    return new UICUtil::CUIActionCheckPassword(pin.c_str(), action, nullptr);
}

IUIFActionCB* makeSinglePress(CBuildContext& context, const CRef& ref)
{
    IUIFActionCB* single = context.action(ref.args[0]);
    return single ? new UICUtil::CUIActionDoubleClick(single, nullptr) : nullptr;
}

// vfRoute(widget, function, action): the function runs the action while the widget is shown.
bool wireVfRoute(CBuildContext& context, const CRef& ref)
{
    UICSrc::CUICSrcWinService* window = serviceWindowOf(context);
    UICUtil::CUIVFMActionDelegator* delegator = window ? window->getVFMActionDelegator() : nullptr;
    if (!delegator) {
        context.fail("the window has no virtual-function delegator");
        return false;
    }
    // routeWhileShown takes the widget and the action as one call reference, so the three
    // arguments are regrouped: vfRoute(w, 46, a) becomes route(w, a), with 46 passed separately.
    // The name "vfRoute" goes along too, as the description knows no "route" from here.
    CRef actionRef;
    actionRef.type = CRef::Type::Call;
    actionRef.text = "route";
    actionRef.args = {ref.args[0], ref.args[2]};
    return routeWhileShown(context, *delegator, actionRef, ref.args[1].toInt(), "vfRoute");
}

}  // namespace

const CVocabulary& serviceWords()
{
    // Built on the first call and never deleted, so the reference stays valid until the program
    // ends. That first call also fixes the test words below it, so it must come after all page
    // groups have registered.
    static const CVocabulary* words = new CVocabulary(&serviceTestWords(),
                                                      {
                                                          {"subMode", "", true, &makeSubMode},
                                                      },
                                                      {
                                                          {"srcMode", "i", &makeSrcMode},
                                                          {"sysMode", "ii", &makeSysMode},
                                                          {"pin", "sa", &makePin, &checkPin},
                                                          {"singlePress", "a", &makeSinglePress},
                                                      },
                                                      {{"vfRoute", "wia", &wireVfRoute}});
    return *words;
}

}  // namespace UICZorva::screens
