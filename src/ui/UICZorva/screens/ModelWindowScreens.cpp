/*
 * Describes four windows as data and supplies the words their descriptions use: bobbin-winder
 * speed, maintenance, exceptions and violated conditions. For each window, one table gives the
 * looks per widget state and another the widget tree; wiring strings add further behaviour in the
 * first three. modelWindowWords() maps names used in those tables to factories, which fetch models
 * and actions from the window behind the build context. Each screen function joins its tables and
 * the vocabulary into one Description on its first call. The registration objects at the end pass
 * on the functions themselves, not finished descriptions.
 */
#include "ui/UICZorva/screens/ModelWindowScreens.h"

#include "ui/UICUtil/CUIModelExceptions.h"
#include "ui/UICUtil/CUIModelMaintenance.h"
#include "ui/UICUtil/CUIModelViolatedConditions.h"
#include "ui/UICUtil/CUITraceLog.h"
#include "ui/UICUtil/IUIWinModelWindows.h"
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFActions.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFWidget.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

// The result is null when the window being built does not implement T. This ties each model word
// below to the kind of window that owns the model: in another window, the same word yields null.
template <class T>
T* adapterOf(CBuildContext& context)
{
    return dynamic_cast<T*>(context.getAdapter());
}

// Shared by the four condition words, so the conditions list, the corner deck and both confirm
// actions work on the model of the same window.
UICUtil::CUIModelViolatedConditions* conditionsOf(CBuildContext& context)
{
    auto* window = adapterOf<UICUtil::IUIWinViolatedConditions>(context);
    return window ? window->getModelViolatedConditions() : nullptr;
}

// Serves both the exceptions list and its OK action, which therefore act on the same model.
UICUtil::CUIModelExceptions* exceptionsOf(CBuildContext& context)
{
    auto* window = adapterOf<UICUtil::IUIWinExceptions>(context);
    return window ? window->getModelExceptions() : nullptr;
}

CUIFPresentationModel* makeMaintenance(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinMaintenance>(context);
    return window ? window->getModelMaintenance() : nullptr;
}

CUIFPresentationModel* makeExceptions(CBuildContext& context, const CRef&) { return exceptionsOf(context); }

// The trace log hangs on the exceptions window, not on its exceptions model, so this asks the
// window directly and does not go through exceptionsOf.
CUIFPresentationModel* makeTraceLog(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinExceptions>(context);
    return window ? window->getTraceLog() : nullptr;
}

CUIFPresentationModel* makeConditions(CBuildContext& context, const CRef&) { return conditionsOf(context); }

// Takes a model nested inside the conditions model. The corner deck of the conditions screen uses
// it to choose between its cancel page and its confirm page.
CUIFPresentationModel* makeNeedsConfirmation(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelViolatedConditions* model = conditionsOf(context);
    return model ? model->getModelNeedsUserConfirmation() : nullptr;
}

IUIFActionCB* makeConfirmMaintenance(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinMaintenance>(context);
    return window ? window->getModelMaintenance()->getActionConfirmMaintenance() : nullptr;
}

IUIFActionCB* makeExceptionsOK(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelExceptions* model = exceptionsOf(context);
    return model ? model->getActionConfirmOK() : nullptr;
}

// The action belongs to the trace log, so both the window and its log have to exist before it can
// be fetched. The exceptions screen runs it on a press on page 1, through down=snapshot.
IUIFActionCB* makeSnapshot(CBuildContext& context, const CRef&)
{
    auto* window = adapterOf<UICUtil::IUIWinExceptions>(context);
    return window && window->getTraceLog() ? window->getTraceLog()->getActionDoSnapshot() : nullptr;
}

IUIFActionCB* makeConditionsOK(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelViolatedConditions* model = conditionsOf(context);
    return model ? model->getActionConfirmOK() : nullptr;
}

IUIFActionCB* makeConditionsCancel(CBuildContext& context, const CRef&)
{
    UICUtil::CUIModelViolatedConditions* model = conditionsOf(context);
    return model ? model->getActionConfirmCancel() : nullptr;
}

// Looks up the panel by its node name. An unknown name and a node that is not an HTML panel both
// end in false, because the cast gives null in either case.
bool wireHtmlPage(CBuildContext& context, const CRef& ref)
{
    auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(context.findWidget(ref.args[0].text));
    if (!html) return false;
    html->loadPage(ref.args[1].text.c_str(), true);
    return true;
}

// Makes a press on the deck select one fixed page. The deck is found by node name and must have a
// value model, since the action works by setting that model; without one the wiring fails.
bool wirePressCard(CBuildContext& context, const CRef& ref)
{
    auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(context.findWidget(ref.args[0].text));
    UIF::CUIFValueModel* pages = deck ? deck->getModel() : nullptr;
    if (!pages) return false;
    // The page argument counts from 0 and is added to the model's minimum. With a minimum of 0,
    // pressCard(pages, 0) selects 0; with a minimum of 1, it would select 1, which is still the
    // first page.
    deck->addPosActionCB(context.keep(new UIF::CUIFActionSelectValue(pages, pages->getMin() + float(ref.args[1].toInt()))));
    return true;
}

// actionForWidget delivers two results: the action as its return value and the widget through
// target. The target is used only once the action is known to exist.
bool wirePointerUp(CBuildContext& context, const CRef& ref)
{
    UIF::CUIFWidget* target = nullptr;
    IUIFActionCB* action = actionForWidget(context, ref, target);
    if (!action) return false;
    target->addPointerUpActionCB(action);
    return true;
}

// The bobbin-winder speed (parameter 258).
constexpr LookDef kBobbinLooks[] = {
    {"root", "s0: frame 1, content PANELANIMATIONNORMAL at C0/C0, value f4 (0,0,0) at C0/C0"},
    {"close",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    // $1 MINUS or PLUS.
    {"step",
     "s0: frame 1, back BUTTONSTANDARDSQUARENORMAL at C0/C0, content ICON$1NORMAL at C0/C0; "
     "s2: frame 1, back BUTTONSTANDARDSQUARENORMAL at C0/C0, content ICON$1NORMAL at C0/C0; "
     "s1: back BUTTONSTANDARDSQUAREDISABLED at C0/C0, content ICON$1DISABLED at C0/C0; "
     "s3: back BUTTONSTANDARDSQUAREDISABLED at C0/C0, content ICON$1DISABLED at C0/C0; "
     "s6: frame 1, back BUTTONSTANDARDSQUAREPRESSED at C0/C0, content ICON$1PRESSED at C0/C0"},
    {"reset",
     "s0: frame 1, back BUTTONSTANDARDRECTNORMAL at C0/C0, content ICON_16_006_01NORMAL at L10/C0; "
     "s1: back BUTTONSTANDARDRECTNORMAL at C0/C0, content ICON_16_006_01NORMAL at L10/C0; "
     "s2: frame 1, back BUTTONSTANDARDRECTSELECTED at C0/C0, content ICON_16_006_01NORMAL at L10/C0; "
     "s3: back BUTTONSTANDARDRECTNORMAL at C0/C0*; "
     "s6: frame 1, back BUTTONSTANDARDRECTPRESSED at C0/C0, content ICON_16_006_01PRESSED at L10/C0"},
    {"speed",
     "s0: frame 1, value f2 (61,61,61) at R0/C0; s2: frame 1, value f2 (61,61,61) at R0/C0; "
     "s4: frame 1, value f4 (255,255,255,102) at C0/C0*"},
    {"groove", "s0: frame 1, back SMALLSLIDERHORIZONTALGROOVEALTERNATE1 at C0/C0"},
    {"valueBar", "s0: frame 2; s2: frame 2, fill (255,255,255), line (255,255,255); s4: frame 2, fill (255,255,255)"},
    {"defaultBar", "s0: frame 1; s2: frame 1; s4: frame 1"},
    {"defaultMark", "s0: frame 1, back SMALLSLIDERDEFAULTVALUENORMAL at C0/C0"},
    {"handle", "s0: frame 1, back SMALLSLIDERHANDLENORMAL at C0/C0"},
    {"touchBar", "s0: frame 1; s2: frame 1"},
    {"ok", "s0: frame 1, back BUTTONPANELCONFIRMATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCONFIRMATIONSMALLPRESSED at C0/C0"},
    // The window's title over its panel.
    {"title", "s0: frame 1, label 'Bobbin winder speed' f4 (255,255,255) at L0/C0"},
};

// The first number of a row is its depth: a node belongs to the nearest earlier row one level up,
// and its position counts from that parent. The speed panel at 41,9 follows reset at 72,67 and so
// lands at 113,76, and moving a row can change its parent. look=step(MINUS) fills in $1, which
// gives ICONMINUSNORMAL in state s0. marker=1 and marker=2 on the bars pair with kitid=1 on the
// handle and kitid=2 on the default mark, so these numbers have to change together.
constexpr Node kBobbinNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "model=wallpaper status look=root"},
    {1, "title", "panel", 72, 22, 320, 30, "look=title"},
    {1, "close", "button", 403, -1, 49, 44, "look=close click=close release"},
    {1, "minus", "valueButton", 72, 115, 62, 54, "model=param(258) look=step(MINUS) step=-5 repeat=1 nowrap"},
    {1, "plus", "valueButton", 128, 115, 62, 54, "model=param(258) look=step(PLUS) step=5 repeat=1 nowrap"},
    {1, "reset", "valueButton", 72, 67, 118, 54, "model=param(258) status help=w4744 look=reset reset"},
    {2, "speed", "panel", 41, 9, 59, 35, "model=param(258) help=w4744 look=speed"},
    {1, "slider", "panel", 185, 95, 230, 48, "status look=plain"},
    {2, "", "panel", 18, 19, 194, 7, "look=groove"},
    {2, "valueBar", "barGraph", 20, 21, 190, 3, "model=param(258) look=valueBar marker=1"},
    {2, "defaultBar", "barGraph", 20, 27, 190, 5, "model=param(258) look=defaultBar showDefault marker=2"},
    {2, "defaultMark", "panel", 58, 8, 30, 30, "kitid=2 look=defaultMark"},
    {2, "handle", "panel", 114, 0, 43, 44, "kitid=1 look=handle"},
    {2, "touchBar", "barGraph", 18, 0, 196, 48, "model=param(258) look=touchBar interactive alternate"},
    {1, "ok", "button", 337, 213, 83, 52, "help=w0315 look=ok click=close release"},
};

// One segment holds the whole tree. The wiring strings that follow find minus, plus, reset and
// touchBar by their node names, so a rename has to be made in both places.
constexpr Segment kBobbinSegments[] = {{kBobbinNodes}};

// The kit gives a release to the widget under the pointer, so each touchable widget saves.
constexpr const char* kBobbinWiring[] = {
    "pointerUp(minus, sendMsg(CMsgPARSaveParameterSettings, ''))",
    "pointerUp(plus, sendMsg(CMsgPARSaveParameterSettings, ''))",
    "pointerUp(reset, sendMsg(CMsgPARSaveParameterSettings, ''))",
    "pointerUp(touchBar, sendMsg(CMsgPARSaveParameterSettings, ''))",
};

// The lubrication (1) and service (2) cards.
constexpr LookDef kMaintenanceLooks[] = {
    {"white", "s0: frame 1, fill (255,255,255)"},
    {"settings", "s0: frame 1, back PANELSETTINGSNORMAL at C0/C0"},
    // $1 OIL or SERVICE.
    {"crumb", "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMB$1NORMAL at C0/C0"},
    {"ok", "s0: frame 1, back BUTTONPANELCONFIRMATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCONFIRMATIONSMALLPRESSED at C0/C0"},
    {"cancel", "s0: frame 1, back BUTTONPANELCANCELATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCANCELATIONSMALLPRESSED at C0/C0"},
    {"close",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0; s6: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0"},
};

// The deck with mode=1 picks its page by the card= number and not by position, so the model's
// value 1 shows lubrication and 2 shows service. On the lubrication card, ok carries two clicks,
// confirmMaintenance and then close, while cancel carries close alone and leaves the maintenance
// unconfirmed. The service card has only a close button, so nothing is confirmed from there.
constexpr Node kMaintenanceNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "status look=white"},
    {1, "cards", "deck", 0, 0, 480, 272, "model=maintenance status mode=1 look=plain"},
    {2, "lubrication", "panel", 0, 0, 480, 272, "status look=settings card=1"},
    {3, "", "panel", 13, 49, 455, 212, "status look=plain"},
    {4, "lubricationPage", "html", 0, 0, 455, 212, "look=plain"},
    {3, "", "panel", 7, 5, 53, 36, "status look=plain"},
    {4, "", "panel", 0, 3, 53, 30, "look=crumb(OIL)"},
    {3, "ok", "button", 392, 220, 83, 52, "help=w0315 look=ok click=confirmMaintenance click=close release"},
    {3, "cancel", "button", 316, 220, 83, 52, "help=w0266 look=cancel click=close release"},
    {2, "service", "panel", 0, 0, 480, 272, "status look=settings card=2"},
    {3, "", "panel", 13, 49, 455, 212, "status look=plain"},
    {4, "servicePage", "html", 0, 0, 455, 212, "look=plain"},
    {3, "", "panel", 7, 5, 53, 36, "status look=plain"},
    {4, "", "panel", 0, 3, 53, 30, "look=crumb(SERVICE)"},
    {3, "close", "button", 421, -11, 66, 69, "look=close click=close release"},
};

// Both cards sit in this one tree, so a single description serves lubrication and service alike.
constexpr Segment kMaintenanceSegments[] = {{kMaintenanceNodes}};

// The html nodes name no page themselves; these two strings load one into each. They refer to the
// nodes by name, and wireHtmlPage returns false if a name no longer matches an HTML panel.
constexpr const char* kMaintenanceWiring[] = {"htmlPage(lubricationPage, 't178.htm')", "htmlPage(servicePage, 'm23.htm')"};

// Page 0 the exceptions, page 1 the trace log.
constexpr LookDef kExceptionsLooks[] = {
    {"yellow", "s0: frame 1, fill (255,255,0)"},
    {"entry",
     "s0: frame 7, fill (192,192,192), line (98,98,98), value f5 (255,0,0) at C0/C0*; "
     "s2: frame 7, fill (192,192,192), value f5 (255,0,0) at C0/C0*"},
    {"ok", "s0: frame 1, back BUTTON_OK at C0/C0; s2: frame 1, back BUTTON_OK at C0/C0"},
    // $1 UP or DOWN, $2 the pressed content's vertical place.
    {"scroll",
     "s0: frame 4, fill (192,192,192), content SCROLL$1 at C0/C0; s1: content SCROLL_$1_DISABLED at C0/C0; "
     "s2: frame 6, fill (128,255,255), content SCROLL$1 at C0/$2"},
    {"log",
     "s0: frame 4, fill (192,192,192), label 'Log' f5 (0,0,0) at C0/C0*; "
     "s2: frame 6, fill (128,255,255), label 'Log' f4 (0,0,0) at C0/C0"},
    {"fatal", "s0: frame 1, fill (255,255,255), back QEL_FATAL_ERROR at C0/C0"},
    {"esc", "s0: frame 4, fill (164,164,164), back ESC at C0/C0; s2: frame 6, fill (164,164,164), back ESC at C0/C0"},
    {"trace",
     "s0: frame 2, fill (192,192,192), line (0,0,0), value f4 (0,0,0) at L1/C0*; "
     "s2: frame 2, fill (255,128,0), line (0,0,0), value f4 (0,0,0) at L1/C0*; "
     "s4: frame 2, fill (255,0,0), line (0,0,0), value f4 (0,0,0) at L1/C0*"},
};

// Each list holds as many row buttons as its scroll= number: two for the exceptions, six for the
// trace. A change to the number of visible rows has to be made in both. The trace rows are 37 high
// but placed 36 apart, so neighbours share a border line; the last one ends at 180 + 37 = 217,
// just inside the list's height of 218. The pages are reached by position: log goes to pages:1 and
// esc back to pages:0, so page0 and page1 must keep their order.
constexpr Node kExceptionsNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "status look=yellow"},
    {1, "pages", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "page0", "panel", 0, 0, 480, 272, "status look=plain"},
    {3, "exceptions", "list", 5, 76, 471, 133, "model=exceptions status scroll=2 look=plain"},
    {4, "", "button", 0, 4, 471, 60, "look=entry"},
    {4, "", "button", 0, 69, 471, 60, "look=entry"},
    {3, "ok", "button", 416, 214, 60, 50, "look=ok click=exceptionsOK"},
    {3, "up", "button", 114, 214, 60, 50, "help=w0326 look=scroll(UP, C0) repeat=1 scrollUpOf=exceptions"},
    {3, "down", "button", 188, 214, 60, 50, "help=w0219 look=scroll(DOWN, C0) repeat=1 scrollDownOf=exceptions"},
    {3, "log", "button", 278, 214, 84, 50, "look=log nav=pages:1"},
    {3, "", "panel", 8, 4, 465, 70, "look=fatal"},
    {2, "page1", "panel", 0, 0, 480, 272, "status look=yellow down=snapshot"},
    {3, "esc", "button", 410, 228, 60, 41, "look=esc nav=pages:0"},
    {3, "trace", "list", 5, 3, 471, 218, "model=traceLog status scroll=6 look=plain"},
    {4, "", "button", 0, 0, 471, 37, "look=trace"},
    {4, "", "button", 0, 36, 471, 37, "look=trace"},
    {4, "", "button", 0, 72, 471, 37, "look=trace"},
    {4, "", "button", 0, 108, 471, 37, "look=trace"},
    {4, "", "button", 0, 144, 471, 37, "look=trace"},
    {4, "", "button", 0, 180, 471, 37, "look=trace"},
    {3, "traceUp", "button", 114, 228, 60, 41, "help=w0326 look=scroll(UP, T6) repeat=1 scrollUpOf=trace"},
    {3, "traceDown", "button", 188, 228, 60, 41, "help=w0219 look=scroll(DOWN, C0) repeat=1 scrollDownOf=trace"},
};

// Both pages are in this one segment, which lets nav=pages and the pressCard wiring refer to the
// same deck by name.
constexpr Segment kExceptionsSegments[] = {{kExceptionsNodes}};

// A press on the deck itself shows page 0.
constexpr const char* kExceptionsWiring[] = {"pressCard(pages, 0)"};

// The first listed condition's card, and cancel or confirm in the top-right corner.
constexpr LookDef kConditionsLooks[] = {
    {"root", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"entry", "s0: frame 1; s2: frame 1, value f5 (255,0,0) at C0/T5*"},
    {"arrowUp", "s0: frame 1, back ARROW_SMALL_UP at R0/B0"},
    {"foot", "s0: frame 1, back PRESSERFOOT_BIG at L0/C0"},
    {"arrowDown", "s0: frame 1, content ARROW_SMALL_DOWN at R0/B0"},
    {"picture", "s0: frame 1, back $1 at C0/C0"},
    {"regulatorArrow", "s0: frame 1, back ARROW_SMALL_UP at R0/T0, label 'KMT' f5 (0,0,0) at R0/B0*"},
    {"blink", "s0: frame 1; s2: frame 1"},
    {"profileIcon", "s0: frame 1, back ICONPANELPROFILEOVERVIEWNORMAL at R0/B0"},
    {"mainShaft",
     "s0: frame 1, label 'Upper Mainshaft Position is not synchronized! Normal Operation is not possible anymore! "
     "Please contact your Dealer for further Information.' f5 (255,0,0) at C0/C0*"},
    {"cancel",
     "s0: frame 1, back BUTTONPANELCANCELATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCANCELATIONSMALLPRESSED at C0/C0; "
     "s6: frame 1, back BUTTONPANELCANCELATIONSMALLPRESSED at C0/C0"},
    {"confirm",
     "s0: frame 1, back BUTTONPANELCONFIRMATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCONFIRMATIONSMALLPRESSED at C0/C0; "
     "s6: frame 1, back BUTTONPANELCONFIRMATIONSMALLNORMAL at C0/C0"},
};

// The list scrolls by one and its single entry fills the screen, so one condition shows at a time.
// The inner deck has mode=1, so card= numbers select the picture and the order of the rows is
// free; several numbers share a picture, as 30, 36 and 40 do. The autoCycle decks animate by
// swapping two pages: in footUp the foot sits at y 17 beside the arrow, then at y 0 without it,
// and footDown moves it from 0 to 15. Card 34 nests a deck whose blinking button leads to its
// second page, thread:1.
constexpr Node kConditionsNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "model=wallpaper status look=root"},
    {1, "conditions", "list", 0, 0, 480, 272, "model=conditions status scroll=1 look=plain"},
    {2, "entry", "button", 0, 0, 480, 272, "status look=entry"},
    {3, "cards", "deck", 0, 0, 480, 272, "status mode=1 look=plain"},
    {4, "", "panel", 0, 0, 480, 272, "status look=plain card=24"},
    {5, "footUp", "deck", 205, 94, 66, 77, "status autoCycle=16 look=plain"},
    {6, "", "panel", 0, 0, 66, 77, "status look=arrowUp"},
    {7, "", "panel", 0, 17, 50, 60, "kitid=1 look=foot"},
    {6, "", "panel", 0, 0, 66, 77, "status look=plain"},
    {7, "", "panel", 0, 0, 50, 60, "kitid=1 look=foot"},
    {4, "", "panel", 0, 0, 480, 272, "status look=plain card=23"},
    {5, "footDown", "deck", 198, 87, 67, 77, "status autoCycle=16 look=plain"},
    {6, "", "panel", 0, 0, 67, 77, "status look=arrowDown"},
    {7, "", "panel", 0, 0, 50, 60, "kitid=1 look=foot"},
    {6, "", "panel", 0, 0, 67, 77, "status look=plain"},
    {7, "", "panel", 0, 15, 50, 60, "kitid=1 look=foot"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(003_NADEL-NICHT-OBEN) card=21"},
    {4, "", "panel", 0, 0, 480, 272, "status look=plain card=3"},
    {5, "", "panel", 233, 100, 53, 56, "look=picture(KMTFOOT)"},
    {5, "", "panel", 178, 109, 50, 40, "look=regulatorArrow"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(ANIMATION_40) card=1"},
    {4, "", "panel", 0, 0, 480, 272, "status look=plain card=34"},
    {5, "thread", "deck", 0, 0, 480, 272, "status look=plain"},
    {6, "", "panel", 0, 0, 480, 272, "status style=_noPlayPauseDecoration look=picture(009_OBERFADEN_AUFGEBRAUCHT)"},
    {7, "blink", "button", 338, 3, 60, 46, "status look=blink nav=thread:1"},
    {8, "", "deck", 0, 0, 60, 46, "status autoCycle=16 look=plain"},
    {9, "", "panel", 0, 0, 60, 46, "look=profileIcon"},
    {9, "", "panel", 0, 0, 60, 46, "look=plain"},
    {6, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(005_OBERFADEN_EINFAEDELN)"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(004_UNTERFADEN_UEBERWACHUNG) card=36"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(ANIMATION_54) card=38"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(004_UNTERFADEN_UEBERWACHUNG) card=30"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(004_UNTERFADEN_UEBERWACHUNG) card=40"},
    {4, "", "panel", 0, 0, 480, 272, "look=mainShaft card=49"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(ANIMATION_40) card=2"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(PRESSERFOOTFITSNOTTOOPTIC) card=67"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(010_STOFF_ZU_DICK) card=31"},
    {4, "", "panel", 0, 0, 480, 272, "style=_noPlayPauseDecoration look=picture(002_EINFAEDLER_NICHT_ZURUECKGEFAHREN) card=29"},
    {1, "corner", "deck", 397, -1, 83, 52, "model=needsConfirmation status look=plain"},
    {2, "", "panel", 0, 0, 83, 52, "status look=plain"},
    {3, "cancel", "button", 0, 0, 83, 52, "look=cancel click=conditionsCancel release"},
    {2, "", "panel", 0, 0, 83, 52, "status look=plain"},
    {3, "confirm", "button", 0, 0, 83, 52, "model=needsConfirmation look=confirm click=conditionsOK release"},
};

// The corner deck at the end of this tree has no card= numbers, so its pages go by position:
// cancel first, confirm second. Swapping them would offer the wrong button for the state of
// needsConfirmation.
constexpr Segment kConditionsSegments[] = {{kConditionsNodes}};

// The parameters the maintenance model reads by itself. They go into that word's row of the
// vocabulary and have to follow any change in what the model reads.
constexpr std::int32_t kMaintenanceReads[] = {UICUtil::CUIModelMaintenance::kLubricationParameter, UICUtil::CUIModelMaintenance::kMaintenanceParameter};

}  // namespace

// Builds on the main window's words and not directly on the base vocabulary. Words that the tables
// use but that are not listed here, such as the wallpaper model, have to come from that parent.
const CVocabulary& modelWindowWords()
{
    // In the wiring signatures, h, d and w stand for a node name: h must lead to an HTML panel, d
    // to a card deck and w to a widget. The wiring functions read ref.args by index without
    // checking its size, so a signature and its function have to change together. The nullptr in
    // the maintenance row marks that the word has no check function.
    static const CVocabulary words(&mainWindowWords(),
                                   {{"maintenance", "", true, &makeMaintenance, nullptr, kMaintenanceReads},
                                    {"exceptions", "", true, &makeExceptions},
                                    {"traceLog", "", true, &makeTraceLog},
                                    {"conditions", "", true, &makeConditions},
                                    {"needsConfirmation", "", true, &makeNeedsConfirmation}},
                                   {{"confirmMaintenance", "", &makeConfirmMaintenance},
                                    {"exceptionsOK", "", &makeExceptionsOK},
                                    {"snapshot", "", &makeSnapshot},
                                    {"conditionsOK", "", &makeConditionsOK},
                                    {"conditionsCancel", "", &makeConditionsCancel}},
                                   {{"htmlPage", "hs", &wireHtmlPage}, {"pressCard", "di", &wirePressCard}, {"pointerUp", "wa", &wirePointerUp}});
    return words;
}

// All four screen functions follow this pattern: the description is built on the first call, and
// later calls return the same object.
const Description& bobbinWinderSpeedScreen()
{
    // Calling modelWindowWords() inside the initialiser completes the vocabulary before the
    // description. Static objects are destroyed in reverse order, so the vocabulary also outlives
    // the description that points to it. The tables are compile-time constants and exist for the
    // whole run.
    static const Description description{"bobbinWinderSpeed", kBobbinSegments, kBobbinLooks, kBobbinWiring, &modelWindowWords()};
    return description;
}

const Description& maintenanceScreen()
{
    static const Description description{"maintenance", kMaintenanceSegments, kMaintenanceLooks, kMaintenanceWiring,
                                         &modelWindowWords()};
    return description;
}

// Pairs the two-page tree with its one wiring string. That string names the deck pages, so the
// nodes and the wiring have to be kept in step.
const Description& exceptionsScreen()
{
    static const Description description{"exceptions", kExceptionsSegments, kExceptionsLooks, kExceptionsWiring, &modelWindowWords()};
    return description;
}

const Description& violatedConditionsScreen()
{
    // The empty braces stand for the wiring: everything this screen does is already expressed by
    // click, nav, autoCycle and model attributes in its nodes.
    static const Description description{"violatedConditions", kConditionsSegments, kConditionsLooks, {}, &modelWindowWords()};
    return description;
}

// These four objects are constructed during static initialisation, in the order written here. Each
// receives the address of a screen function, so even a call made that early from another source
// file finds a fully built description, because the function creates it on first use. A new screen
// in this file needs its own object here as well as its function.
const CDescriptionRegistration kBobbinWinderSpeedRegistration(&bobbinWinderSpeedScreen);
const CDescriptionRegistration kMaintenanceRegistration(&maintenanceScreen);
const CDescriptionRegistration kExceptionsRegistration(&exceptionsScreen);
const CDescriptionRegistration kViolatedConditionsRegistration(&violatedConditionsScreen);

}  // namespace UICZorva::screens
