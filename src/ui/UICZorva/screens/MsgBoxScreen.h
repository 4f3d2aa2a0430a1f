// The screen of the message box: the root panel over the display, which holds the help gesture
// (virtual function 46) while it is shown, and the top deck with one page per box type, picked
// by card value from the box-type model (selection mode 1; the deck's maximum is minimum + 9,
// which the box types above it pass since the model's value is never clipped):
//
//     card value   0        5        2         7          8     1            6       9       10       11
//     page         message  (entry)  question  picture 1  veil  cancel-only  number  notice  (choice) picture 2
//
// The text-input page (5) and the language page (10) show the message page until they are built.
// The words over the base vocabulary (ScreenVocabulary.h), resolved against the box being built:
//   models   input the box's input text model; content the box's content model; boxType the
//            box-type model
//   actions  result(i) end the box with the result; addText(s), backSpace, clear the input
//            text model's key actions; doubleClick(a) the action on a second run within 350 ms;
//            holdFunction(i, a) push the action on the virtual function's delegation stack;
//            giveBackFunction(i) pop it again (only what this box pushed)
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

const Description& msgBoxScreen();

}  // namespace UICZorva::screens
