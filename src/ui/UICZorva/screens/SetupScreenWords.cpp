/*
 * Gives the setup screen's description its own words: each name in the tables of setupWords leads
 * to a small function that finds or makes a model or action, or wires a widget. The table is
 * stacked on kmtWords, so the description can use the words of both. Functions that need the
 * window ask requiredSetupWindow, which reports a failed build and returns null, so each of them
 * tests the result. Sub-mode announcements go out through a wrapper that decides at the moment of
 * the click or show whether to pass them on.
 */
#include "ui/UICZorva/screens/SetupScreen.h"

#include "ui/UICI/IUIAction.h"
#include "ui/UICStp/CUICStpApp.h"
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICUtil/CUIActionParamApplyAndSave.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/CUIActionContextHelp.h"
#include "ui/UICZorva/screens/CUIWinSetup.h"
#include "ui/UICZorva/screens/KmtScreen.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;


CUIFPresentationModel* makeSubModePage(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getModelValue() : nullptr;
}

CUIFPresentationModel* makeAutoSave(CBuildContext&, const CRef&)
{
    return new UICUtil::CUIModelAutoSaveParams;
}

CUIFPresentationModel* makeScripts(CBuildContext&, const CRef& ref)
{
    // Reads the argument without a check of its own, so the entry in setupWords must keep the
    // signature "s", which declares one text argument.
    return UICStp::CUICStpWinSetup::createModelScripts(ref.args[0].text);
}

CUIFPresentationModel* makeThemes(CBuildContext&, const CRef&)
{
    UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
    // Without a bitmap factory the result is a null model, as in makeTextures, and no failure is
    // reported here.
    return factory ? factory->createModelThemes() : nullptr;
}

CUIFPresentationModel* makeTextures(CBuildContext&, const CRef&)
{
    UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
    return factory ? factory->createModelTextures() : nullptr;
}

IUIFActionCB* makeEditWelcomeText(CBuildContext&, const CRef&)
{
    return UICStp::CUICStpWinSetup::createActionChangeParam();
}

// A page's sub-mode announcement, silent while a setup window places a new tree and while the
// setup application is in that sub-mode already or entering it: a page that shows because the
// machine changes to its sub-mode would otherwise ask for the change the machine is making.
class CAnnouncement : public UICI::IUIAction {
public:
    CAnnouncement(UICI::IUIAction* announce, const UICStp::CUICStpApp* app, std::int32_t subMode)
        : m_announce(announce), m_app(app), m_subMode(subMode)
    {
    }
    void execute(PegThing* source) override
    {
        if (isWanted()) m_announce->execute(source);
    }
    void execute(float value) override
    {
        if (isWanted()) m_announce->execute(value);
    }

private:
    bool isWanted() const
    {
        // Tested first, so placing a tree silences the announcement whatever mode the application
        // is in.
        if (CUIWinSetup::isPlacing()) return false;
        // Example for sub-mode 3: in the setup run mode with sub-mode 3 all three tests are false
        // and nothing is sent; in sub-mode 2, or in another run mode, one is true and the
        // announcement goes out. A null application counts as wanted, and the null test must stay
        // first because the others dereference the pointer.
        return m_app == nullptr || m_app->getRunMode() != UICStp::CUICStpWinSetup::kSetupRunMode || m_app->getSubMode() != m_subMode;
    }

    // Used without a null test; makeSetupMode keeps this valid by creating the wrapper only around
    // an existing action.
    MMU::CRcPtr<UICI::IUIAction> m_announce;
    // A plain pointer that this class does not delete. It is read at each execution, so the
    // application has to outlive the action.
    const UICStp::CUICStpApp* m_app;
    std::int32_t m_subMode;
};

IUIFActionCB* makeSetupMode(CBuildContext& context, const CRef& ref)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    const std::int32_t subMode = ref.args[0].toInt();
    UICI::IUIAction* announce = window ? window->createActionEnterSetupSubMode(subMode) : nullptr;
    // A non-null announce implies a non-null window, since the line above yields null without one;
    // that is why getApp needs no further test.
    return announce ? new CAnnouncement(announce, window->getApp(), subMode) : nullptr;
}

bool wireSetupKey(CBuildContext& context, const CRef& ref)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    UICUtil::CUIVFMActionDelegator* delegator = window ? window->getVFMActionDelegator() : nullptr;
    // Reached both without a window and with a window that has no delegator. In the first case
    // requiredSetupWindow has already reported its own failure, and this message follows it.
    if (!delegator) {
        context.fail("the setup window has no virtual-function delegator");
        return false;
    }
    // The number is fixed here, so a wiring record names just the widget and the action and cannot
    // route another function.
    constexpr std::int32_t kFunction = 46;
    return routeWhileShown(context, *delegator, ref, kFunction, "setupKey");
}

IUIFActionCB* makeContextHelp(CBuildContext&, const CRef&)
{
    return new CUIActionContextHelp;
}

IUIFActionCB* makeSaveSettings(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getActionParamApplyAndSave() : nullptr;
}

// The panel loads the page and records it in its history.
bool wireHtmlPage(CBuildContext& context, const CRef& ref)
{
    auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(context.findWidget(ref.args[0].text));
    // The cast gives null for a widget of another type and for a null pointer alike, so both end
    // in the same failure.
    if (!html) {
        context.fail("htmlPage needs an HTML panel");
        return false;
    }
    html->loadPage(ref.args[1].text.c_str(), true);
    return true;
}

// Attached to themes and textures, the two words whose models come from the bitmap factory, to
// declare that they read the skin parameter.
constexpr std::int32_t kSkinReads[] = {UICUtil::kSkinParameter};

}  // namespace

const CVocabulary& setupWords()
{
    // Built on the first call and never deleted, so references to it stay valid even while other
    // static objects are destroyed at exit. The letters give the arguments in order: "wa" fits
    // setupKey(home, doublePress(...)), a widget and then an action.
    static const CVocabulary* words = new CVocabulary(&kmtWords(),
                                                      {
                                                          {"subModePage", "", true, &makeSubModePage},
                                                          {"autoSave", "", false, &makeAutoSave},
                                                          {"scripts", "s", true, &makeScripts},
                                                          {"themes", "", true, &makeThemes, nullptr, kSkinReads},
                                                          {"textures", "", true, &makeTextures, nullptr, kSkinReads},
                                                      },
                                                      {
                                                          {"setupMode", "i", &makeSetupMode},
                                                          {"editWelcomeText", "", &makeEditWelcomeText},
                                                          {"saveSettings", "", &makeSaveSettings},
                                                          {"contextHelp", "", &makeContextHelp},
                                                      },
                                                      {
                                                          {"setupKey", "wa", &wireSetupKey},
                                                          {"htmlPage", "hs", &wireHtmlPage},
                                                      });
    return *words;
}

UICStp::CUICStpWinSetup* requiredSetupWindow(CBuildContext& context)
{
    // A null adapter fails the cast just like a window of another class.
    auto* window = dynamic_cast<UICStp::CUICStpWinSetup*>(context.getAdapter());
    if (!window) context.fail("the window is no setup window");
    return window;
}

}  // namespace UICZorva::screens
