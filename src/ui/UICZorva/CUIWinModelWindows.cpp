/*
 * Connects four self-opening windows to their screens: each createContent() passes its own screen
 * description and the window itself to buildWindowContent() and returns the resulting tree,
 * keeping no pointer to it.
 */
#include "ui/UICZorva/CUIWinModelWindows.h"

#include "ui/UICZorva/MainWindowRules.h"
#include "ui/UICZorva/screens/ModelWindowScreens.h"

namespace UICZorva {

PegThing* CUIWinExceptions::createContent() { return buildWindowContent(screens::exceptionsScreen(), this); }

PegThing* CUIWinViolatedConditions::createContent() { return buildWindowContent(screens::violatedConditionsScreen(), this); }

PegThing* CUIWinMaintenance::createContent() { return buildWindowContent(screens::maintenanceScreen(), this); }

PegThing* CUIWinBobbinWinderSpeed::createContent() { return buildWindowContent(screens::bobbinWinderSpeedScreen(), this); }

}  // namespace UICZorva
