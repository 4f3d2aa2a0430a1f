/*
 * Gives meaning to the words that the page rows use in their attributes, by pairing each word with
 * a function that makes its model or action. Some of these functions ask the service window, found
 * through the build context, for an object it already offers; the others create a new object from
 * a fixed text or from the word's argument. Both kinds are entered in one vocabulary, stacked on
 * the base one, which is made on first use and then shared.
 */
#include "ui/UICZorva/screens/ServiceInfoPages.h"

#include <string>

#include "ui/UICSrc/CUIActionFillDealerDataFromFile.h"
#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/ServiceTestPage.h"
#include "ui/UICUtil/CUIActionEditParameter.h"
#include "ui/UICUtil/CUIActionExecuteCmd.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// The letter keyboard of the parameter edit box.
constexpr std::int32_t kInfoEditBox = 5;

// The dealer data file on the memory card (a fixed path, never one from input).
constexpr const char* kInfoDealerFile = "PC_CARD\\dealerdata.txt";

// The language reset as one composite: the change, then the save, in one executer, so the
// save always follows the change.
constexpr const char* kInfoResetLanguage =
    "<OBJECT><CCmdComposite ID=\"0\" VERSION=\"0\"><Commands SIZE=\"2\">"
    "<Element TYPE=\"CCmdPARChangeParameter\"><ParamName>\"QEL_CURRENT_LANGUAGE\"</ParamName>"
    "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE><VARIANT_VALUE>\"Undefined\"</VARIANT_VALUE>"
    "</ParamValue></Element>"
    "<Element TYPE=\"CCmdMsg\"><Message TYPE = \"CMsgPARSaveParameterSettings\"></Message></Element>"
    "</Commands></CCmdComposite></OBJECT>";


// Shared by the log's model and its two actions, so the list, the snapshot and the write all work
// on one log. Without a window it returns null and adds no message about the log, since the log is
// then not what is lacking.
UICUtil::CUITraceLog* infoTraceLogOf(CBuildContext& context)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    UICUtil::CUITraceLog* log = window ? window->getTraceLog() : nullptr;
    if (window && !log) context.fail("the window has no trace log");
    return log;
}

// The one source for the shared list, the selected script and the start/stop key, which keeps the
// runner card in step with the list. The result can be null, so callers test it before using it.
UICUtil::CUIModelFileContainer* infoSharedScriptsOf(CBuildContext& context)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? window->getModelServiceScripts() : nullptr;
}

CUIFPresentationModel* makeTraceLog(CBuildContext& context, const CRef&) { return infoTraceLogOf(context); }

// Only the fixed archive names of the description reach here; entries run by member name.
CUIFPresentationModel* makeRunScripts(CBuildContext&, const CRef& ref)
{
    // Needs no window, as the list is created from the archive name alone and is separate from the
    // window's shared list. Reading args[0] relies on the one text argument declared for
    // runScripts in the table below.
    return UICSrc::CUICSrcWinService::createModelScripts(ref.args[0].text);
}

CUIFPresentationModel* makeSharedScripts(CBuildContext& context, const CRef&) { return infoSharedScriptsOf(context); }

CUIFPresentationModel* makeSelectedScript(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelFileContainer* scripts = infoSharedScriptsOf(context);
    return scripts ? scripts->getModelSelectedFile(true) : nullptr;
}

CUIFPresentationModel* makeScriptStartStop(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelFileContainer* scripts = infoSharedScriptsOf(context);
    return scripts ? scripts->getModelStartStopScript() : nullptr;
}

IUIFActionCB* makeTraceSnapshot(CBuildContext& context, const CRef&)
{
    UICUtil::CUITraceLog* log = infoTraceLogOf(context);
    return log ? log->getActionDoSnapshot() : nullptr;
}

IUIFActionCB* makeTraceWrite(CBuildContext& context, const CRef&)
{
    UICUtil::CUITraceLog* log = infoTraceLogOf(context);
    return log ? log->getActionWriteSnapshotToUSBStick() : nullptr;
}

IUIFActionCB* makeDealerFile(CBuildContext&, const CRef&) { return new UICSrc::CUIActionFillDealerDataFromFile(kInfoDealerFile); }

IUIFActionCB* makeEditParam(CBuildContext&, const CRef& ref)
{
    // For editParam(453) this makes an edit action on parameter 453 with box 5. The dealer,
    // customer, purchase date and note fields all come through here, so a change of box affects
    // them together.
    return new UICUtil::CUIActionEditParameter(ref.args[0].toInt(), kInfoEditBox);
}

IUIFActionCB* makeResetLanguage(CBuildContext&, const CRef&) { return new UICUtil::CUIActionExecuteCmd(kInfoResetLanguage); }

}  // namespace

// The same constant that the resetLanguage action runs, so a caller gets exactly the text the
// button executes.
const char* resetLanguageCommand() { return kInfoResetLanguage; }

const CVocabulary& serviceInfoWords()
{
    // Created once and never deleted, so the returned reference holds until the program ends. A
    // word's spelling must match the attribute texts of the page rows, and its signature must
    // match what its function reads: those with an empty signature ignore their reference, while
    // runScripts and editParam read one argument.
    static const CVocabulary* words = new CVocabulary(&CVocabulary::base(),
                                                      {
                                                          {"traceLog", "", true, &makeTraceLog},
                                                          {"runScripts", "s", true, &makeRunScripts},
                                                          {"sharedScripts", "", true, &makeSharedScripts},
                                                          {"selectedScript", "", false, &makeSelectedScript},
                                                          {"scriptStartStop", "", true, &makeScriptStartStop},
                                                      },
                                                      {
                                                          {"traceSnapshot", "", &makeTraceSnapshot},
                                                          {"traceWrite", "", &makeTraceWrite},
                                                          {"dealerFile", "", &makeDealerFile},
                                                          {"editParam", "p", &makeEditParam},
                                                          {"resetLanguage", "", &makeResetLanguage},
                                                      });
    return *words;
}

}  // namespace UICZorva::screens
