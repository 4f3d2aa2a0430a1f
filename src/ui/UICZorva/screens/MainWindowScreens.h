// The screen descriptions of the main UI's windows (MainWindowRules.h): the system-mode window
// (a deck on the sub-mode: the cut-thread and threading animation, the locked machine's screen
// saver, the firmware update with its blinking dot, and the three machine-state pages), the
// welcome window (a deck on the application status: the logo with needle and welcome text, and
// the debug-mode sequence), the clock popup's placeholder and the context-help window (the
// help-mode overlay and the help page with its history buttons).
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

const Description& systemModeScreen();
const Description& welcomeScreen();
const Description& clockScreen();
const Description& contextHelpScreen();

}  // namespace UICZorva::screens
