// The screen of the setup window (CUIWinSetup.h): the root on the wallpaper, the root deck (the
// auto-save panel, a busy card), the sub-mode deck on the setup application's page model (the
// setup panel, busy, home, tutorial, calculator, stitch counter), the setup help deck and the
// setup menu deck on page model A with the main matrix, securing, sound, test scripts,
// monitoring, customization and the machine-settings card. While the setup pages are shown,
// virtual function 46 is a single press (stitch-regulated sewing) or, twice within 350 ms,
// function 39.
//
// The window's words over the stitch-regulator window's (KmtScreen.h):
//   models   subModePage the sub-mode page model; autoSave a new auto-save model;
//            scripts(s) a new list of the archive's test scripts; themes, textures the skin's lists
//   actions  setupMode(i) announce setup sub-mode i; editWelcomeText edit the welcome text in the message box;
//            saveSettings the setup application's apply-and-save action; contextHelp open the context help
//   wiring   setupKey(w, a) route virtual function 46 to the action while the widget is
//            shown; htmlPage(h, s) load the page into the HTML panel and record it
#pragma once

#include <span>
#include <vector>

#include "ui/UICZorva/screens/ScreenDescription.h"

namespace UICStp {
class CUICStpWinSetup;
}

namespace UICZorva::screens {

class CBuildContext;
class CVocabulary;

// The window being built, as the setup window; fails the build when it is none.
UICStp::CUICStpWinSetup* requiredSetupWindow(CBuildContext& context);

const Description& setupScreen();
const CVocabulary& setupWords();

// The pages of the setup menu deck (cards 0 to 5), their nodes counted from depth 0.
std::span<const Node> setupMenuPage(int card);
// The looks the pages share.
std::span<const LookDef> setupPageLooks();

// Card 6 of the setup menu deck (the machine-settings deck and its inner decks), counted from
// the menu deck's cards; its looks, wiring records and words over setupWords.
std::span<const Segment> machineSettingsSegments();
std::span<const LookDef> machineSettingsLooks();
std::span<const char* const> machineSettingsWiring();
const CVocabulary& machineSettingsWords();

// Cards 4 and 5 of the machine-settings deck: the factory reset and the display calibration.
std::span<const Segment> resetPagesSegments();
std::span<const LookDef> resetPagesLooks();
// Cards 6 and 7 of the machine-settings deck: the light deck (light menu, display brightness,
// sewing light, black light) and the lighting page.
std::span<const Segment> lightPagesSegments();
std::span<const LookDef> lightPagesLooks();
// The words of cards 4 to 7 over machineSettingsWords.
const CVocabulary& lightPagesWords();

// Cards 4 and 5 of the sub-mode deck (calculator and stitch counter), counted from the
// sub-mode deck's cards; their looks, key-handler wiring and words over lightPagesWords.
std::span<const Segment> calculatorSegments();
std::span<const LookDef> calculatorLooks();
std::span<const char* const> calculatorWiring();
const CVocabulary& calculatorWords();

// The final wiring of the window in its order (SetupWiring.cpp).
std::span<const char* const> setupWiringRows();

}  // namespace UICZorva::screens
