// The screen of the service window (CUIWinService.h): the root panel with the root deck, whose
// card 0 is the service menu deck (main menu "Service - Program", "2 Display", "4 Signals",
// "6 Adjustments" and the places of the menu pages to come) and card 1 the test page: the
// sub-mode deck (card value = sub-mode) over a fallback page with ESC, which shows for a
// sub-mode that has no card of its own. The root deck shows card 1 while the sub-mode is
// neither 0 nor 1. While the root is shown, virtual function 46 asks for the stitch
// regulation (run mode 6, sub-mode 0) once its 350 ms have passed without a second press.
//
// The window's words over the base vocabulary (ScreenVocabulary.h):
//   models   subMode the service sub-mode model
//   actions  srcMode(i) enter the service sub-mode; sysMode(i, i) ask for the system mode;
//            pin(s, a) ask for the service PIN ('long' six digits, 'short' four) and run the
//            action on a match; singlePress(a) the action once no second press follows
//   wiring   vfRoute(w, i, a) route the virtual function to the action while the widget is
//            shown
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

class CVocabulary;

const Description& serviceScreen();
const CVocabulary& serviceWords();

}  // namespace UICZorva::screens
