// Cards 4 and 5 of the machine-settings deck. The factory reset page lies over the whole screen
// without a breadcrumb: showing it selects the reset of both groups, its confirm button runs the
// reset and returns to the machine-settings menu, cancel and close only return. The display
// calibration page chooses the main or the rear display and then calibrates it; the rear tile
// exists only while a rear display is attached (644).
#include "ui/UICZorva/screens/SetupScreen.h"

#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/SetupCrumbs.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kSetupResetLooks[] = {
    {"resetPopup", "s0: frame 1, back PANELPOPUPALTERNATE at C0/C0"},
    // $1 CONFIRMATION or CANCELATION.
    {"resetSmall", "s0: frame 1, back BUTTONPANEL$1SMALLNORMAL at C0/C0; s2: frame 1, back BUTTONPANEL$1SMALLPRESSED at C0/C0"},
    {"resetClose",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at C0/C0; s2: frame 1, back BUTTONPANELCLOSEPRESSED at C0/C0; "
     "s4: frame 1, back BACK at C0/T0*, content I_SMALL_ALERT at C0/C0"},
    {"calibrationTile",
     "s0: frame 1, back PANELSETUPMATRIXUNIT07 at C0/C0, content BUTTONPANELMORENORMAL at R3/B3; "
     "s2: frame 1, back PANELSETUPMATRIXUNIT07 at C0/C0, content BUTTONPANELMOREPRESSED at R3/B3"},
    {"calibrationOff", "s0: frame 1, back PANELSETUPMATRIXUNIT07 at C0/C0, content ICON_12_072_01DISABLED at C0/C0"},
};

// Card 4: the factory reset.
constexpr Node kSetupFactoryReset[] = {
    {0, "factoryReset", "panel", 0, 0, 480, 272, "status look=resetPopup show=select(resetModel, 2)"},
    {1, "", "panel", 248, 48, 187, 146, "style=_noPlayPauseDecoration look=icon(ICON_07_014_01ALTERNATE)"},
    {1, "", "panel", 46, 48, 186, 147, "look=icon(ICON_12_073_01PRESSED)"},
    {1, "w5269", "button", 357, 195, 83, 52, "help=w5269 look=resetSmall(CONFIRMATION) release click=factoryReset"},
    {1, "w5270", "button", 276, 195, 83, 52, "help=w5270 look=resetSmall(CANCELATION) release"},
    {1, "factoryResetClose", "button", 412, 16, 52, 52, "look=resetClose release"},
};

// Card 5: the display calibration. A tile first chooses its display (645) and calibrates once
// the machine reports that display.
void makeDisplayCalibrationPage(CScreenRows& rows)
{
    rows.add(0, "displayCalibration", "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Setup, "displayCalibrationSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "displayCalibrationMachine");
    addOwnCrumb(rows, 2, "displayCalibrationStep", "follow(ICONBREADCRUMBDISPLAYCALIBRATIONNORMAL)", -54);
    rows.add(1, "mainDisplayTile", "button", 15, 49, 227, 212,
             "status look=calibrationTile release click=select(param(645), 0) click=calibrateTouch(param(645), 0)");
    rows.add(2, "", "panel", 0, 0, 225, 210, "look=icon(ICON_12_071_01NORMAL)");
    rows.add(1, "rearDisplayDeck", "deck", 240, 49, 227, 212, "model=param(644) status look=plain keepRange");
    rows.add(2, "", "panel", 0, 0, 227, 212, "look=calibrationOff");
    rows.add(2, "", "panel", 0, 0, 227, 212, "status look=plain");
    rows.add(3, "rearDisplayTile", "button", 0, 0, 227, 212,
             "status look=calibrationTile release click=select(param(645), 1) click=calibrateTouch(param(645), 1)");
    rows.add(4, "", "panel", 0, 0, 227, 212, "look=icon(ICON_12_072_01NORMAL)");
}

}  // namespace

std::span<const Segment> resetPagesSegments()
{
    static const Segment segments[] = {{kSetupFactoryReset, 10}, {madeRows<&makeDisplayCalibrationPage>(), 10}};
    return segments;
}

std::span<const LookDef> resetPagesLooks()
{
    return kSetupResetLooks;
}

}  // namespace UICZorva::screens
