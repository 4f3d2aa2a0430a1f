// The content of the simulator window as one screen description: the picture of the machine
// (the root panel), the display inset, the stitch-regulator hint, the presser foot and needle
// bar on their items with the foot's lever over them, the five machine keys, the bobbin-winder
// switch, the fabric view, the foot control with its three pictures and its pedal, the sliding
// menu of sensor switches and the close button, in the order the window builds them.
//
// The window's words over the base vocabulary:
//   models   item(s, ?f, ?f, ?f) a new model of the emulator item (CUISimWin::createModelPFEItem)
//            with the default, minimum and maximum given; kmtMode a view of the stitch-regulator
//            mode model (CKmtModeView.h); driveRunning the main-drive-running model; fabric the fabric view's model
//   actions  terminate the simulator's terminate action
//   wiring   key(w, i) the machine key of the code, pressed on pointer-down and released on
//            pointer-up; fabricPointer(w) the fabric observer's pointer actions; scroll(w, v)
//            a panel's scroll model; picture(w, i, s) a built-in picture (SimulatorPictures.h:
//            machine, presserFoot, needleBar, footReleased, footHalf, footFull, closeMark as
//            the back picture, redCross as the back and threadSpool as the content picture)
//            in the aspect of the state, at the place the look gives; pedal(w, s, f, f, f) the
//            foot control's pedal on the item: the pointer's height on the widget from the slow
//            value at its top to the full one at its bottom while it holds it, the rest value on
//            its release
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICSimZorva {

const UICZorva::screens::Description& simulationScreen();

}  // namespace UICSimZorva
