/*
 * Describes the welcome screen as data: a table of looks, a tree of nodes, and the description
 * that joins them with the main window's words. The status deck follows the appStatus model and
 * shows the card for its value. Its cards lead on through node attributes: a touch on the logo or
 * starting card names enterInitialMode, and one on the deactivated card names debugOff.
 */
#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/MainWindowScreens.h"

namespace UICZorva::screens {

namespace {

// The first string is the name that a node gives in its look attribute, so renaming a look means
// changing its nodes too.
constexpr LookDef kWelcomeLooks[] = {
    {"logo", "s0: frame 1, fill (255,255,255), back QEL_HALVORN at C0/C0"},
    {"needleFrame", "s0: frame 7, fill (228,228,228), line (128,128,128), back NEEDLE at L4/C0"},
    {"needleEntry", "s0: frame 7, value f5 (0,0,0) at C0/C0*; s2: frame 7, value f5 (0,0,0) at C0/C0*"},
    {"needleSize", "s0: frame 1, value f5 (0,0,0) at C0/C0*"},
    {"welcomeText", "s0: frame 1, value f5 (255,255,255) at C0/C0*"},
    {"debug", "s0: frame 1, fill (255,163,70)"},
    {"confirmDebug",
     "s0: frame 4, label 'Confirm Debug Mode!' f5 (0,0,0) at C0/C0*; s2: frame 6, label 'Confirm Debug Mode!' f4 (0,0,0) at C0/C0"},
    {"deactivated", "s0: frame 1, label 'Debug Mode deactivated!' f5 (0,0,0) at C0/C0*"},
    {"starting", "s0: frame 1, label 'Starting...' f5 (0,0,0) at C0/C0*"},
};

// Cards by application status. A touch on the logo card asks for the initial mode, as the
// main application expects of the welcome text; without one the machine goes on by itself.
constexpr Node kWelcomeNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "status", "deck", 0, 0, 480, 272, "model=appStatus mode=1 look=plain"},
    {2, "", "panel", 0, 0, 480, 272, "look=plain card=0"},
    {2, "logo", "panel", 0, 0, 480, 272, "look=logo card=1 down=enterInitialMode"},
    {3, "needle", "panel", 2, 231, 293, 40, "model=param(378) style=self look=needleFrame"},
    {4, "needles", "list", 27, 1, 213, 37, "model=needleTypes style=self scroll=1 look=plain"},
    {5, "", "button", 0, 0, 210, 37, "style=self look=needleEntry"},
    {4, "needleSize", "panel", 240, 1, 48, 37, "model=param(380) look=needleSize"},
    {3, "text", "panel", 4, 2, 471, 48, "model=param(259) look=welcomeText"},
    {2, "", "panel", 0, 0, 480, 272, "look=plain card=2"},
    {2, "", "panel", 0, 0, 480, 272, "look=plain card=3"},
    {2, "debug", "panel", 0, 0, 480, 272, "look=debug card=4"},
    {3, "sequence", "deck", 0, 0, 480, 272, "autoAdvance=60 look=plain"},
    {4, "", "panel", 0, 0, 480, 272, "look=plain"},
    {5, "confirm", "button", 0, 0, 480, 272, "look=confirmDebug nav=sequence:2"},
    {4, "deactivated", "panel", 0, 0, 480, 272, "look=deactivated down=debugOff"},
    {4, "starting", "panel", 0, 0, 480, 272, "look=starting down=enterInitialMode"},
};

// In the node rows the first number is the depth, so a row belongs to the nearest row above it
// with a smaller one. Positions count from the parent: needles starts at 27 and is 213 wide, so
// needleSize follows at 240.
constexpr Segment kWelcomeSegments[] = {{kWelcomeNodes}};

}  // namespace

const Description& welcomeScreen()
{
    // Built on the first call and then kept, so the returned reference stays valid and repeated
    // calls give the same object.
    static const Description description{"welcome", kWelcomeSegments, kWelcomeLooks, {}, &mainWindowWords()};
    return description;
}

const CDescriptionRegistration kWelcomeRegistration(&welcomeScreen);

}  // namespace UICZorva::screens
