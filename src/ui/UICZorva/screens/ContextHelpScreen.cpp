/*
 * Describes the context help as a two-card deck: an overlay for picking a topic, and an HTML page
 * with a close button and two history keys. The looks, the node tree and the wiring are separate
 * constant tables that refer to each other by name, and contextHelpScreen joins them with the main
 * window's words into one description. The registration at the end receives that function.
 */
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kContextHelpLooks[] = {
    {"deck", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    {"helpMode", "s0: frame 1, back PANELMAINMENUHELPNORMAL at C0/C0"},
    {"pageBackground", "s0: frame 1, fill (255,255,255)"},
    {"pageFrame", "s0: frame 1, back PANELWITHBACKFORWARDNOBREADCRUMB at C0/C0"},
    {"close",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0; s6: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0"},
    {"page", "s0: frame 1, fill (255,255,255), value f4 (0,0,0) at C0/C0"},
    // The history keys: $1 NEXT or PREVIOUS.
    {"history",
     "s0: frame 1, back BUTTONPANELTUTORIALNORMAL at C0/C0, content ICON$1NORMAL at C0/C0; "
     "s1: back BUTTONPANELTUTORIALDISABLED at C0/C0, content ICON$1DISABLED at C0/C0; "
     "s2: frame 1, back BUTTONPANELTUTORIALPRESSED at C0/C0, content ICON$1PRESSED at C0/C0; "
     "s3: back BUTTONPANELTUTORIALDISABLED at C0/C0, content ICON$1DISABLED at C0/C0"},
};

// Card 0 is the help-mode overlay (its touch picks the topic), card 1 the page.
constexpr Node kContextHelpNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "cards", "deck", 0, 0, 480, 272, "model=helpPage look=deck"},
    {2, "helpMode", "panel", 0, 0, 480, 272, "look=helpMode"},
    {2, "helpCard", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "", "panel", 6, 5, 426, 262, "look=pageBackground"},
    {3, "pageFrame", "panel", 0, 0, 480, 272, "look=pageFrame"},
    {4, "close", "button", 423, 3, 53, 53, "look=close click=close release"},
    {4, "", "panel", 16, 11, 400, 250, "look=plain"},
    {5, "page", "html", 0, 0, 400, 250, "model=helpText look=page"},
    {4, "next", "button", 423, 216, 53, 53, "look=history(NEXT) release repeat=1"},
    {4, "previous", "button", 423, 161, 53, 53, "look=history(PREVIOUS) release repeat=1"},
};

// Row order gives the card numbers: the first depth-2 row under cards is card 0, so a new depth-2
// row before helpCard would move the page away from card 1.
constexpr Segment kContextHelpSegments[] = {{kContextHelpNodes}};

// The arguments are node ids from the table above, page first and then its key; renaming page,
// next or previous there needs the same change here.
constexpr const char* kContextHelpWiring[] = {"htmlForward(page, next)", "htmlBack(page, previous)"};

}  // namespace

const Description& contextHelpScreen()
{
    static const Description description{"contextHelp", kContextHelpSegments, kContextHelpLooks, kContextHelpWiring,
                                         &mainWindowWords()};
    return description;
}

const CDescriptionRegistration kContextHelpRegistration(&contextHelpScreen);

}  // namespace UICZorva::screens
