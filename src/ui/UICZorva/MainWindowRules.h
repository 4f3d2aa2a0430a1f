// The rules by which the main UI's windows (system mode, welcome, clock, context help) build
// their content: each window's widget table is a screen description
// (screens/MainWindowScreens.h) run by the screen engine, with the words below over the base
// vocabulary. A window adapter's createContent builds a new tree for each showing; a
// description that does not build gives no content (its Error trace says why).
//
// The words, each taken from the window adapter of the build:
//   models   subMode the system-mode adapter's sub-mode model; observables a new list of the
//            trace observables; paramList a new list of all parameters; paramTracker the
//            adapter's parameter tracks; appStatus the welcome adapter's application status;
//            needleTypes a new list over the needle types (212) with the current one in 378,
//            pictures "needle_type_" + item; helpPage and helpText the context-help window's page
//            index and page name
//   actions  systemMode(run mode, sub-mode) asks the machine for that mode; enterInitialMode the
//            welcome adapter's; debugOff clears the welcome text (259) and saves the settings,
//            by a command script
//
// Bitmaps by NAME come from the main windows' table (screens/ScreenBitmaps.h): white is
// transparent, but for "ANIMATION_54". Window thread.
#pragma once

class PegThing;

namespace UICI {
class IUIWinAdapter;
}

namespace UICZorva {

namespace screens {
class CVocabulary;
struct Description;
}  // namespace screens

const screens::CVocabulary& mainWindowWords();

// The root of a new tree of the description (not placed anywhere), null when it cannot be built.
PegThing* buildWindowContent(const screens::Description& description, UICI::IUIWinAdapter* adapter);

}  // namespace UICZorva
