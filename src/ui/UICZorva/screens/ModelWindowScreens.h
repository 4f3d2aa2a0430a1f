// The screen descriptions of the windows that open by themselves (CUIWinModelWindows.h): the
// bobbin-winder speed, the maintenance cards, the exceptions with the trace log, and the
// violated conditions with a card per condition. Their words (modelWindowWords) add to the
// main windows' words:
//   models   maintenance, exceptions, traceLog, conditions, needsConfirmation: the adapter's
//            model, its exception list, its trace log, its condition list and the
//            needs-confirmation model
//   actions  confirmMaintenance, exceptionsOK, snapshot, conditionsOK, conditionsCancel: the
//            models' actions
//   wiring   htmlPage(h, s) loads the page into the panel and its history; pressCard(d, i) shows
//            card i of the deck when the pointer goes down on the deck; pointerUp(w, a) runs the
//            action when the pointer is released on the widget
#pragma once

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICZorva::screens {

class CVocabulary;

const CVocabulary& modelWindowWords();

const Description& bobbinWinderSpeedScreen();
const Description& maintenanceScreen();
const Description& exceptionsScreen();
const Description& violatedConditionsScreen();

}  // namespace UICZorva::screens
