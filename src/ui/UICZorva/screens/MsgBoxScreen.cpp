/*
 * Describes the message box as data and supplies the words that tie this data to a live box. The
 * frame holds a deck steered by the box-type model, and each page is a table of rows hung under
 * that deck, with its look, model and click action named in the property text. The make functions
 * resolve those names while a screen is built: they fetch the box from the build context and
 * return its models or new actions, or null if there is no suitable box. msgBoxScreen joins frame,
 * pages, looks, wiring and words into one description, which is registered at program start.
 */
#include "ui/UICZorva/screens/MsgBoxScreen.h"

#include "ui/UICUtil/CUIActionDoubleClick.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICZorva/CUIWinMsgBox.h"
#include "ui/UICZorva/screens/MsgBoxPages.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UICZorva/screens/ScreenVocabulary.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UICZorva::screens {

namespace {

// The looks of the box's frame and pages; every picture is drawn with white transparent.
constexpr LookDef kMsgBoxLooks[] = {
    // The frame.
    {"background", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"backdrop", "s0: frame 1, back PANELANIMATIONNORMAL at C0/C0"},
    {"messageText", "s0: frame 1, value f5 (255,255,255) at C0/C0*"},
    {"confirmButton",
     "s0: frame 1, back BUTTONPANELCONFIRMATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCONFIRMATIONSMALLPRESSED at C0/C0"},
    {"closeButton",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    {"textInputPage", "s0: frame 1, content PANELPOPUPNORMALALTERNATE2 at C0/C0"},
    // The keyboards; a key's label is its literal.
    {"letterKey",
     "s0: frame 1, back BUTTONPANELKEYBOARDNORMAL at C0/C0, label '$1' f5 (0,0,0) at C0/C0*; "
     "s2: frame 1, back BUTTONPANELKEYBOARDPRESSED at C0/C0, label '$1' f5 (0,0,0) at C0/C0*"},
    {"spaceKey",
     "s0: frame 1, back BUTTONPANELKEYBOARDSPACENORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARDSPACEPRESSED at C0/C0"},
    {"previousKey",
     "s0: frame 1, content BUTTONPAGINGTUTORIALPREVNORMAL at C0/C0; s1: content BUTTONPAGINGTUTORIALPREVDISABLED at C0/C0; "
     "s6: frame 1, content BUTTONPAGINGTUTORIALPREVPRESSED at C0/C0"},
    {"lowerSecondPreviousKey", "base previousKey; s6: frame 1, content BUTTONPANELPAGINGPREVPRESSED at C0/C0"},
    {"nextKey",
     "s0: frame 1, content BUTTONPAGINGTUTORIALNEXTNORMAL at C0/C0; s1: content BUTTONPAGINGTUTORIALNEXTDISABLED at C0/C0; "
     "s6: frame 1, content BUTTONPAGINGTUTORIALNEXTPRESSED at C0/C0"},
    {"pageIndicator", "s0: frame 1, label '$1' f1 (255,255,255,51) at C0/C0"},
    // The text-input controls.
    {"inputLine",
     "s0: frame 1, back INPUTFIELDTEXT at C0/C0, value f2 (255,255,255) at L10/C0*; "
     "s2: frame 1, back INPUTFIELDTEXT at C0/C0, value f2 (255,255,255) at L10/C0*"},
    {"deleteKey",
     "s0: frame 1, back INPUTFIELDACTIONBARDELNORMAL at C0/C0; s2: frame 1, back INPUTFIELDACTIONBARDELPRESSED at C0/C0"},
    {"upperSwitch",
     "s0: frame 1, back BUTTONPANELKEYBOARDUPPERNORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARDUPPERPRESSED at C0/C0"},
    {"lowerSwitch",
     "s0: frame 1, back BUTTONPANELKEYBOARDLOWERNORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARDLOWERPRESSED at C0/C0"},
    {"digitsSwitch",
     "s0: frame 1, back BUTTONPANELKEYBOARDNUMNORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARDNUMPRESSED at C0/C0"},
    {"signsSwitch",
     "s0: frame 1, back BUTTONPANELKEYBOARDSPECIALNORMAL at C0/C0; s2: frame 1, back BUTTONPANELKEYBOARDSPECIALPRESSED at C0/C0"},
    {"cancelButton",
     "s0: frame 1, back BUTTONPANELCANCELATIONSMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANELCANCELATIONSMALLPRESSED at C0/C0"},
    // The dialog pages.
    {"picturePage", "s0: frame 1, back PANELPOPUPALTERNATE at C0/C0"},
    {"pictureText", "s0: frame 1, content (none) at C0/C0, value f4 (255,255,255) at C0/T82"},
    {"firstPicture", "s0: frame 1, back ICON_07_014_01ALTERNATE at C0/C0"},
    {"secondPicture", "s0: frame 1, back ICON_07_015_01ALTERNATE at C0/C0"},
    {"veilText", "s0: frame 1, fill (255,255,255) alpha 204, line (255,255,255) alpha 153, value f5 (0,0,0) at C0/C0*"},
    {"whitePage", "s0: frame 1, fill (255,255,255)"},
    {"darkText", "s0: frame 1, value f5 (0,0,0) at C0/C0*"},
    // The number keypad; a digit key carries its digit only in its pictures.
    {"backspaceKey",
     "s0: frame 1, back BUTTONPANELCALCULATORBACKSPACENORMAL at C0/C0; s2: frame 1, back BUTTONPANELCALCULATORBACKSPACEPRESSED at C0/C0"},
    {"digitKey", "s0: frame 1, back BUTTONPANELCALCULATOR$1NORMAL at C0/C0; s2: frame 1, back BUTTONPANELCALCULATOR$1PRESSED at C0/C0"},
    {"displayBackdrop", "s0: frame 7, fill (0,0,0) alpha 178"},
    {"numberDisplay", "s0: frame 1, value f2 (255,255,255) at C0/C0*; s2: frame 1, value f5 (255,255,255) at C0/C0*"},
    {"numberCaption", "s0: frame 1, value f2 (255,255,255,76) at R0/C0*"},
    // The number entry's page lies on the dark panel of the text entry, on which its light
    // caption and number read whatever screen lies under the box.
    {"numberPage", "s0: frame 1, content PANELPOPUPNORMALALTERNATE2 at C0/C0"},
    // The language page; an entry draws its item's picture.
    {"settingsPanel", "s0: frame 1, back PANELSETTINGSNORMAL at C0/C0"},
    {"languageEntry", "s0: frame 1; s2: frame 1; s6: frame 1"},
    {"checkMark", "s0: frame 1, back ICONBANDEROLERIGHTCONFIRM at L0/T0"},
    {"listPageIndicator", "s0: frame 1, value f1 (255,255,255,51) at C0/C0*"},
    {"crumbHolder", "s0: frame 1; s2: frame 1"},
    {"languageCrumb",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBLANGUAGESELECTIONNORMAL at C0/C0"},
    {"setupCrumb", "s0: frame 1, back BUTTONPANELBREADCRUMBFIRST at C0/C0, content ICONBREADCRUMBSETUPNORMAL at C0/C0"},
};

// Show and hide have to name the same function number, or the action pushed when the box appears
// would not be the one taken back when it goes. The pieces are joined by the compiler without a
// separator, so each one but the last ends in a space to keep the properties apart.
constexpr const char* kHelpGesture =
    "model=wallpaper look=background status "
    "show=holdFunction(46, doubleClick(sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> '))) "
    "hide=giveBackFunction(46)";

// These rows keep their depths, while msgBoxScreen adds 2 to those of each page. A page's own row
// at depth 0 thus becomes a child of topDeck at depth 1, and its buttons land at depth 3.
constexpr Node kFrame[] = {
    {0, "root", "panel", 0, 0, 480, 272, kHelpGesture},
    {1, "topDeck", "deck", 0, 0, 480, 272, "model=boxType mode=1 look=plain status"},
};

// Box type 0.
constexpr Node kMessagePage[] = {
    {0, "messagePage", "panel", 0, 0, 480, 272, "look=backdrop status card=0"},
    {1, "messageField", "panel", 73, 32, 334, 177, "model=content look=messageText"},
    {1, "messageConfirm", "button", 337, 213, 83, 52, "help=w0315 look=confirmButton click=result(0) release"},
    {1, "messageClose", "button", 403, 0, 52, 42, "look=closeButton click=result(0) release"},
};

// Here the close button means the same as cancel, result 1. On the message page, which offers no
// choice, closing gives 0 like the confirm button.
constexpr Node kQuestionPage[] = {
    {0, "questionPage", "panel", 0, 0, 480, 272, "look=backdrop status card=2"},
    {1, "questionClose", "button", 403, 0, 52, 42, "look=closeButton click=result(1) release"},
    {1, "questionConfirm", "button", 337, 213, 83, 52, "help=w0315 look=confirmButton click=result(0) release"},
    {1, "questionCancel", "button", 257, 213, 83, 52, "help=w0266 look=cancelButton click=result(1) release"},
    {1, "questionText", "panel", 73, 32, 334, 177, "model=content look=messageText"},
};

// Only the text comes from the box's content model; the picture is fixed by the look firstPicture,
// so another picture needs another page or look.
constexpr Node kFirstPicturePage[] = {
    {0, "firstPicturePage", "panel", 0, 0, 480, 272, "look=picturePage status card=7"},
    {1, "firstPictureConfirm", "button", 357, 195, 83, 52, "help=w0315 look=confirmButton click=result(0) release"},
    {1, "firstPictureCancel", "button", 276, 195, 83, 52, "help=w0266 look=cancelButton click=result(1) release"},
    {1, "firstPictureClose", "button", 412, 16, 52, 52, "look=closeButton click=result(1) release"},
    {1, "firstPictureText", "panel", 51, 53, 178, 136, "model=content look=pictureText"},
    {1, "firstPicture", "panel", 252, 52, 179, 139, "style=_noPlayPauseDecoration look=firstPicture"},
};

// No row here has a click action, so the page itself offers the user no way to end the box.
constexpr Node kVeilPage[] = {
    {0, "veilPage", "panel", 0, 0, 480, 272, "look=plain status card=8"},
    {1, "veilText", "panel", 0, 0, 480, 272, "model=content look=veilText"},
};

// Both buttons give result 1; result 0 cannot come from this page.
constexpr Node kCancelOnlyPage[] = {
    {0, "cancelOnlyPage", "panel", 0, 0, 480, 272, "look=backdrop status card=1"},
    {1, "cancelOnlyClose", "button", 403, 0, 52, 42, "look=closeButton click=result(1) release"},
    {1, "cancelOnlyCancel", "button", 337, 213, 83, 52, "help=w0266 look=cancelButton click=result(1) release"},
    {1, "cancelOnlyText", "panel", 73, 32, 334, 177, "model=content look=messageText"},
};

// The keys are 58 x 52 at a pitch of 50 across and 43 down.
constexpr Node kNumberPage[] = {
    {0, "numberPage", "panel", 0, 0, 480, 272, "look=numberPage status card=6"},
    {1, "keypad", "panel", 159, 19, 173, 244, "look=plain status"},
    {2, "backspaceKey", "button", 100, 2, 58, 52, "look=backspaceKey click=backSpace repeat=1"},
    {2, "key1", "button", 0, 46, 58, 52, "look=digitKey(1) click=addText('1')"},
    {2, "key2", "button", 50, 46, 58, 52, "look=digitKey(2) click=addText('2')"},
    {2, "key3", "button", 100, 46, 58, 52, "look=digitKey(3) click=addText('3')"},
    {2, "key4", "button", 0, 89, 58, 52, "look=digitKey(4) click=addText('4')"},
    {2, "key5", "button", 50, 89, 58, 52, "look=digitKey(5) click=addText('5')"},
    {2, "key6", "button", 100, 89, 58, 52, "look=digitKey(6) click=addText('6')"},
    {2, "key7", "button", 0, 132, 58, 52, "look=digitKey(7) click=addText('7')"},
    {2, "key8", "button", 50, 132, 58, 52, "look=digitKey(8) click=addText('8')"},
    {2, "key9", "button", 100, 132, 58, 52, "look=digitKey(9) click=addText('9')"},
    {2, "key0", "button", 0, 175, 108, 52, "look=digitKey(0) click=addText('0')"},
    {2, "displayBackdrop", "panel", 6, 10, 95, 36, "look=displayBackdrop"},
    {2, "numberDisplay", "button", 10, 14, 89, 28, "model=input look=numberDisplay click=clear"},
    {1, "numberCaption", "panel", 15, 29, 137, 36, "model=content look=numberCaption"},
    {1, "numberConfirm", "button", 388, 194, 83, 52, "look=confirmButton click=result(0) release"},
    {1, "numberCancel", "button", 310, 194, 83, 52, "look=cancelButton click=result(1) release"},
};

// The button has the size of the whole display, so a click anywhere on the page ends the box with
// result 0.
constexpr Node kNoticePage[] = {
    {0, "noticePage", "panel", 0, 0, 480, 272, "look=whitePage status card=9"},
    {1, "noticeText", "panel", 0, 0, 480, 272, "model=content look=darkText"},
    {1, "noticeTouch", "button", 0, 0, 480, 272, "style=self look=plain click=result(0)"},
};

// Buttons, places and results are those of kFirstPicturePage. What differs is the card value, the
// picture's look and rectangle, and the text field, which is one pixel lower in height.
constexpr Node kSecondPicturePage[] = {
    {0, "secondPicturePage", "panel", 0, 0, 480, 272, "look=picturePage status card=11"},
    {1, "secondPictureClose", "button", 412, 16, 52, 52, "look=closeButton click=result(1) release"},
    {1, "secondPictureConfirm", "button", 357, 195, 83, 52, "help=w0315 look=confirmButton click=result(0) release"},
    {1, "secondPictureCancel", "button", 276, 195, 83, 52, "help=w0266 look=cancelButton click=result(1) release"},
    {1, "secondPictureText", "panel", 51, 53, 178, 135, "model=content look=pictureText"},
    {1, "secondPicture", "panel", 252, 54, 178, 135, "style=_noPlayPauseDecoration look=secondPicture"},
};


// After the tree exists: each letter card's "1 / 2" pair, then its "2 / 2" pair, which the
// sub-deck keeps updating (so the order matters), upper case first; then the keyboard switch
// list's model; then the language list's scroll keys.
constexpr const char* kMsgBoxWiring[] = {
    "previous(upperPages, upper1Previous)", "next(upperPages, upper1Next)",
    "previous(upperPages, upper2Previous)", "next(upperPages, upper2Next)",
    "previous(lowerPages, lower1Previous)", "next(lowerPages, lower1Next)",
    "previous(lowerPages, lower2Previous)", "next(lowerPages, lower2Next)",
    "listModel(keyboardSwitch, deck(keyboardDeck))",
    "scrollUp(languageList, languagePrevious)", "scrollDown(languageList, languageNext)",
};

// The cast gives null both for a context without an adapter and for an adapter of another kind, so
// each caller tests the result before using it. Callers here need only the interface; the two
// functions for the help gesture cast to CUIWinMsgBox themselves.
UICUtil::IUIWinMsgBox* boxOf(CBuildContext& context)
{
    return dynamic_cast<UICUtil::IUIWinMsgBox*>(context.getAdapter());
}

// The unnamed reference holds nothing to read, because the word is declared without arguments. The
// same goes for the other makers that leave it unnamed.
UIF::CUIFPresentationModel* makeInput(CBuildContext& context, const CRef&)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->getModelInput() : nullptr;
}

UIF::CUIFPresentationModel* makeContent(CBuildContext& context, const CRef&)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->getModelContent() : nullptr;
}

// topDeck takes its card from this model, so a value it delivers must match the card number of a
// page.
UIF::CUIFPresentationModel* makeBoxType(CBuildContext& context, const CRef&)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->getModelKind() : nullptr;
}

// The one model here that does not come from the box: it is asked of the bitmap stream factory, so
// the build context is not needed.
UIF::CUIFPresentationModel* makeLanguages(CBuildContext&, const CRef&)
{
    UIF::IUIFBitmapStreamFactory* factory = UIF::IUIFBitmapStreamFactory::getInstance();
    return factory ? factory->createModelLanguages() : nullptr;
}

// Reading args[0] without a count test relies on the signature "i" in msgBoxWords.
UIF::IUIFActionCB* makeResult(CBuildContext& context, const CRef& ref)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->createConfirmationAction(ref.args[0].toInt()) : nullptr;
}

// Tests the code without needing a box. An empty string means that the argument is fine;
// result(2), for example, yields a message that begins with "result:".
std::string checkResult(const CRef& ref)
{
    const std::int32_t code = ref.args[0].toInt();
    return code == UICUtil::IUIWinMsgBox::kConfirmed || code == UICUtil::IUIWinMsgBox::kNotConfirmed
               ? std::string()
               : "result: " + ref.args[0].format() + " is neither 0 nor 1";
}

// The argument arrives with one level of escaping removed, so the apostrophe key, written as
// addText('\''), adds a single character. The box must have its input model by now, as it is used
// directly; this also holds for the backspace and clear actions.
UIF::IUIFActionCB* makeAddText(CBuildContext& context, const CRef& ref)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    // The literal lives in the compiled description, as long as the program.
    return box ? box->getModelInput()->createActionAddText(ref.args[0].text.c_str()) : nullptr;
}

UIF::IUIFActionCB* makeBackSpace(CBuildContext& context, const CRef&)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->getModelInput()->createActionBackSpace() : nullptr;
}

UIF::IUIFActionCB* makeClear(CBuildContext& context, const CRef&)
{
    UICUtil::IUIWinMsgBox* box = boxOf(context);
    return box ? box->getModelInput()->createActionClear() : nullptr;
}

// The inner action is built first. If that gives null no wrapper is made, and the null passes on
// to whatever asked for the double click, such as holdFunction.
UIF::IUIFActionCB* makeDoubleClick(CBuildContext& context, const CRef& ref)
{
    UIF::IUIFActionCB* twice = context.action(ref.args[0]);
    return twice ? new UICUtil::CUIActionDoubleClick(nullptr, twice) : nullptr;
}

// For the frame, args[0] is 46 and args[1] the nested doubleClick, which context.action builds
// here. The result must also be a UICI::IUIAction, the type that is handed to the box; if it is
// not, or the box is of another class, the word yields null.
UIF::IUIFActionCB* makeHoldFunction(CBuildContext& context, const CRef& ref)
{
    auto* box = dynamic_cast<CUIWinMsgBox*>(context.getAdapter());
    auto* action = dynamic_cast<UICI::IUIAction*>(context.action(ref.args[1]));
    return box && action ? box->createActionHoldFunction(ref.args[0].toInt(), action) : nullptr;
}

// Takes only the number: the action to be removed is the box's own concern, which is why the same
// class is needed as for holding.
UIF::IUIFActionCB* makeGiveBackFunction(CBuildContext& context, const CRef& ref)
{
    auto* box = dynamic_cast<CUIWinMsgBox*>(context.getAdapter());
    return box ? box->createActionGiveBackFunction(ref.args[0].toInt()) : nullptr;
}

// Handed to the vocabulary with the languages word to name the parameter that its model reads.
constexpr std::int32_t kLanguagesReads[] = {UICUtil::kLanguageParameter};

// Signature letters stand for the arguments: i a number, s a text, a an action. The makers index
// args without counting, so a signature and its maker must change together; holdFunction with "ia"
// reads args[0] and args[1]. A word used by the tables but not listed here, such as sendMsg, has
// to come from the base vocabulary given as the first argument.
const CVocabulary& msgBoxWords()
{
    // Built on the first call and deliberately not deleted, so the words remain usable while other
    // static objects are destroyed at program end.
    static const CVocabulary* words =
        new CVocabulary(&CVocabulary::base(),
                        {
                            {"input", "", false, &makeInput},
                            {"content", "", false, &makeContent},
                            {"boxType", "", true, &makeBoxType},
                            {"languages", "", true, &makeLanguages, nullptr, kLanguagesReads},
                        },
                        {
                            {"result", "i", &makeResult, &checkResult},
                            {"addText", "s", &makeAddText},
                            {"backSpace", "", &makeBackSpace},
                            {"clear", "", &makeClear},
                            {"doubleClick", "a", &makeDoubleClick},
                            {"holdFunction", "ia", &makeHoldFunction},
                            {"giveBackFunction", "i", &makeGiveBackFunction},
                        });
    return *words;
}

}  // namespace

// The segments follow the building order, with card values 0, 5, 2, 7, 8, 1, 6, 9, 10 and 11. The
// deck goes by the card value and not by the position, so a new page needs a value of its own.
// Both tables are static because the returned reference is used after the call.
const Description& msgBoxScreen()
{
    // The pages in card order under the top deck.
    static const Segment segments[] = {
        {kFrame},
        {kMessagePage, 2},
        {textInputPageNodes(), 2},
        {kQuestionPage, 2},
        {kFirstPicturePage, 2},
        {kVeilPage, 2},
        {kCancelOnlyPage, 2},
        {kNumberPage, 2},
        {kNoticePage, 2},
        {languagePageNodes(), 2},
        {kSecondPicturePage, 2},
    };
    // The names in the wiring must match ids in the segments, including those put together in
    // MsgBoxPages.cpp, such as upper1Previous.
    static const Description description{"msgbox", segments, kMsgBoxLooks, kMsgBoxWiring, &msgBoxWords()};
    return description;
}

// Registers the function and not a finished description. Its tables are created at the first call,
// so it does not matter in which order the static objects of different source files are
// initialised.
const CDescriptionRegistration kMsgBoxRegistration(&msgBoxScreen);

}  // namespace UICZorva::screens
