// The words of the machine-settings pages over the setup window's.
#include "ui/UICSrc/CUICSrcModelState.h"
#include "ui/UICStp/CUICStpWinSetup.h"
#include "ui/UICUtil/CUIActionEditParameter.h"
#include "ui/UICUtil/CUIActionInvokeSYMModeFactory.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UICZorva/screens/SetupScreen.h"
#include "ui/UIF/CUIFClickable.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// Message-box layout of a text parameter.
constexpr std::int32_t kSmTextBox = 5;


// Enabled while the operation's start/stop model is 0: no operation runs.
class CSmIdleModel : public UIF::CUIFValueModel, public UIF::CUIFModelCB {
public:
    // The adapter registers itself with the source for as long as it lives, so each construction
    // is paired with exactly one detach in the destructor. The source must not be null, because it
    // is used at once without a check.
    explicit CSmIdleModel(UIF::CUIFValueModel* source) : m_source(source) { source->attach(this); }
    // The body of a destructor runs before the members are destroyed, so m_source still refers to
    // the source here. Without the detach the source would keep calling back into a destroyed
    // object.
    ~CSmIdleModel() override { m_source->detach(this); }

    // The value is derived from isEnabled(), so the two can't disagree: a source at 0 gives 1, a
    // source at 1 or at any other value gives 0. This stays inside the fixed range of 0 to 1.
    float getValue() override { return isEnabled() ? 1.0f : 0.0f; }
    float getMin() override { return 0.0f; }
    float getMax() override { return 1.0f; }
    // The source is read on each call and nothing is cached, so there is no copy to update when it
    // changes. The comparison is exact: only 0 counts as idle, and a negative value counts as
    // running too.
    bool isEnabled() override { return m_source->getValue() == 0.0f; }
    // Each change of the source is passed on, even one that leaves the result alone, such as a
    // step from 1 to 2.
    void onModelChanged() override { notifyAll(); }

private:
    MMU::CRcPtr<UIF::CUIFValueModel> m_source;
};

CUIFPresentationModel* makeSmLanguages(CBuildContext&, const CRef&)
{
    // The list comes from the global factory and not from the setup window, so the context isn't
    // needed. With no factory instance the word yields null.
    UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
    return factory ? factory->createModelLanguages() : nullptr;
}

CUIFPresentationModel* makeSmTraceLog(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getTraceLog() : nullptr;
}

CUIFPresentationModel* makeSmSrcState(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getModelState() : nullptr;
}

CUIFPresentationModel* makeSmSrcStartStop(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window ? window->getModelStartStop() : nullptr;
}

CUIFPresentationModel* makeSmSrcIdle(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    UIF::CUIFValueModel* startStop = window ? window->getModelStartStop() : nullptr;
    // The other window words here hand out an object the window already has, while this one
    // creates a new adapter on each call and passes it to the caller. The null check comes first
    // because the adapter's constructor attaches to its source immediately.
    return startStop ? new CSmIdleModel(startStop) : nullptr;
}

IUIFActionCB* makeSmSnapshot(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    // Both the window and its trace log may be null, and either case yields a null action.
    return window && window->getTraceLog() ? window->getTraceLog()->getActionDoSnapshot() : nullptr;
}

IUIFActionCB* makeSmWriteLog(CBuildContext& context, const CRef&)
{
    UICStp::CUICStpWinSetup* window = requiredSetupWindow(context);
    return window && window->getTraceLog() ? window->getTraceLog()->getActionWriteSnapshotToUSBStick() : nullptr;
}

IUIFActionCB* makeSmEditParam(CBuildContext&, const CRef& ref)
{
    // Only args[0] is read, without a count check here, which fits the single letter "p" in this
    // word's table entry.
    return new UICUtil::CUIActionEditParameter(ref.args[0].toInt(), kSmTextBox);
}

IUIFActionCB* makeSmPreviousRunMode(CBuildContext&, const CRef&)
{
    return UICUtil::CUIActionInvokeSYMModeFactory::createEnterPreviousRunMode();
}

// The button clicks itself the delay after each show, unless it is hidden before.
bool wireSmSelfClick(CBuildContext& context, const CRef& ref)
{
    // The cast gives null both for an unknown name and for a widget that can't be clicked, so one
    // check covers both cases.
    auto* button = dynamic_cast<UIF::CUIFClickable*>(context.findWidget(ref.args[0].text));
    if (!button) {
        context.fail("selfClick needs a button");
        return false;
    }
    // The click action has to exist first, because the timed action built next takes it as the
    // thing to run.
    IUIFActionCB* click = context.keep(button->newActionAction());
    // Arming on show and stopping on hide belong together. Without the hide action a button that
    // was hidden early would still click itself when the delay ran out. Showing it again arms it
    // anew.
    button->addShowAction(context.keep(button->setTimedAction(ref.args[1].toInt(), 0, click)));
    button->addHideAction(context.keep(button->newActionStopTimed()));
    return true;
}

constexpr std::int32_t kSmLanguagesReads[] = {UICUtil::kLanguageParameter};

}  // namespace

const CVocabulary& machineSettingsWords()
{
    // The vocabulary is built on the first call and shared by later ones. It is held through a
    // pointer and never deleted, so code that runs during program exit can still use the
    // reference. In the table, a word's signature string has one letter for each argument its
    // function reads, as "bi" has for the two of selfClick.
    static const CVocabulary* words = new CVocabulary(&setupWords(),
                                                      {
                                                          {"languages", "", true, &makeSmLanguages, nullptr, kSmLanguagesReads},
                                                          {"traceLog", "", true, &makeSmTraceLog},
                                                          {"srcState", "", true, &makeSmSrcState},
                                                          {"srcStartStop", "", true, &makeSmSrcStartStop},
                                                          {"srcIdle", "", true, &makeSmSrcIdle},
                                                      },
                                                      {
                                                          {"snapshot", "", &makeSmSnapshot},
                                                          {"writeLog", "", &makeSmWriteLog},
                                                          {"editParam", "p", &makeSmEditParam},
                                                          {"previousRunMode", "", &makeSmPreviousRunMode},
                                                      },
                                                      {{"selfClick", "bi", &wireSmSelfClick}});
    return *words;
}

}  // namespace UICZorva::screens
