/*
 * Supplies the words by which window descriptions name models and actions, and turns such a
 * description into a widget tree. mainWindowWords pairs each word with a factory function, which
 * is given the build context. Most factories cast the context's adapter to the window interface
 * they need and give null when the window is of another kind; the others make a new object and
 * need no adapter.
 */
#include "ui/UICZorva/MainWindowRules.h"

#include "ui/UICUtil/CUIActionExecuteCmd.h"
#include "ui/UICUtil/CUIModelObservables.h"
#include "ui/UICUtil/CUIModelParams.h"
#include "ui/UICUtil/CUIModelVectorParam.h"
#include "ui/UICUtil/CUIParamTracker.h"
#include "ui/UICUtil/IUIWinSystemMode.h"
#include "ui/UICUtil/IUIWinWelcome.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFWidget.h"
#include "ui/UIF/IUIFWinContextHelp.h"

namespace UICZorva {

namespace {

using screens::CBuildContext;
using screens::CRef;
using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

constexpr std::int32_t kNeedleTypes = 212;
constexpr std::int32_t kCurrentNeedleType = 378;
// Both parameters that makeNeedleTypes hands to its model, as the list carried by the needleTypes
// entry in mainWindowWords; if that factory takes a further parameter, this list has to follow.
constexpr std::int32_t kNeedleTypesReads[] = {kNeedleTypes, kCurrentNeedleType};

// One composite of two commands, which SIZE counts. The change of QEL_WELCOME_TEXT stands before
// the save, so that the saved settings include it. The compiler sees only text here, so a mistake
// in a tag or a name shows up at run time at the earliest.
constexpr const char* kDebugOffScript =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"2\"><Element TYPE=\"CCmdPARChangeParameter\">"
    "<ParamName>\"QEL_WELCOME_TEXT\"</ParamName><ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
    "<VARIANT_VALUE>\"\"</VARIANT_VALUE></ParamValue></Element><Element TYPE=\"CCmdMsg\"><Message TYPE = "
    "\"CMsgPARSaveParameterSettings\"></Message></Element></Commands></CCmdComposite></OBJECT>";

// The cast gives null for a null adapter as well as for an adapter of another window kind, so one
// test in the caller covers both cases.
template <class T>
T* adapterOf(CBuildContext& context)
{
    return dynamic_cast<T*>(context.getAdapter());
}

CUIFPresentationModel* makeSubMode(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinSystemMode>(context);
    return window ? window->getModelSubMode() : nullptr;
}

CUIFPresentationModel* makeObservables(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinSystemMode>(context);
    return window ? window->createModelObservables() : nullptr;
}

// Takes nothing from the context, so unlike makeSubMode and makeObservables it gives a model
// whatever window is being built.
CUIFPresentationModel* makeParamList(CBuildContext&, const CRef&)
{
    return new UICUtil::CUIModelParams;
}

CUIFPresentationModel* makeParamTracker(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinSystemMode>(context);
    return window ? window->getParamTracker() : nullptr;
}

CUIFPresentationModel* makeAppStatus(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinWelcome>(context);
    return window ? window->getModelAppStatus() : nullptr;
}

CUIFPresentationModel* makeNeedleTypes(CBuildContext&, const CRef&)
{
    return new UICUtil::CUIModelVectorParam(kNeedleTypes, kCurrentNeedleType, "needle_type_", nullptr, nullptr);
}

CUIFPresentationModel* makeHelpPage(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UIF::IUIFWinContextHelp>(context);
    return window ? window->getPageModel() : nullptr;
}

CUIFPresentationModel* makeHelpText(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UIF::IUIFWinContextHelp>(context);
    return window ? window->getHelpModel() : nullptr;
}

// Reading args[0] and args[1] relies on the "ii" of the systemMode entry in mainWindowWords, so
// the two must change together. With the arguments 3 and 1 the adapter is asked for
// createInvokeSYMModeAction(3, 1).
IUIFActionCB* makeSystemMode(CBuildContext& context, const CRef& ref)
{
    auto* window = adapterOf<UICUtil::IUIWinSystemMode>(context);
    return window ? window->createInvokeSYMModeAction(ref.args[0].toInt(), ref.args[1].toInt()) : nullptr;
}

IUIFActionCB* makeEnterInitialMode(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinWelcome>(context);
    return window ? window->getActionEnterInitialMode() : nullptr;
}

// Every call makes a new action over the same constant script.
IUIFActionCB* makeDebugOff(CBuildContext&, const CRef&)
{
    return new UICUtil::CUIActionExecuteCmd(kDebugOffScript);
}

}  // namespace

const screens::CVocabulary& mainWindowWords()
{
    // Made at the first call and shared afterwards. The first list holds the model words, the
    // second the action words; an entry gives the word, its argument signature and its factory,
    // and needleTypes alone adds a parameter list. A new word needs a factory with the matching
    // return type above and an entry in the right list.
    static const screens::CVocabulary words(&screens::CVocabulary::base(),
                                            {{"subMode", "", true, &makeSubMode},
                                             {"observables", "", true, &makeObservables},
                                             {"paramList", "", true, &makeParamList},
                                             {"paramTracker", "", true, &makeParamTracker},
                                             {"appStatus", "", true, &makeAppStatus},
                                             {"needleTypes", "", true, &makeNeedleTypes, nullptr, kNeedleTypesReads},
                                             {"helpPage", "", true, &makeHelpPage},
                                             {"helpText", "", false, &makeHelpText}},
                                            {{"systemMode", "ii", &makeSystemMode},
                                             {"enterInitialMode", "", &makeEnterInitialMode},
                                             {"debugOff", "", &makeDebugOff}});
    return words;
}

PegThing* buildWindowContent(const screens::Description& description, UICI::IUIWinAdapter* adapter)
{
    // Just the root of the build result is kept; a caller that needs the rest of it has to use
    // buildTree directly.
    return screens::buildTree(description, adapter).root;
}

}  // namespace UICZorva
