#include "ui/UICZorva/screens/SetupScreen.h"

#include <vector>

namespace UICZorva::screens {

namespace {

constexpr LookDef kSetupFrameLooks[] = {
    // The root fills the display in the screen's own colour under the wallpaper: setup lies over
    // the sewing screen, whose busy card would show wherever no wallpaper is installed.
    {"screen", "s0: frame 1, fill (16,18,22), value f4 (0,0,0) at 1/0/1/0/0"},
    {"root", "s0: frame 1, value f4 (0,0,0) at 1/0/1/0/0"},
    {"busy", "s0: frame 1, back HOURGLASS_SMALL at 1/0/1/0/0"},
    {"restore", "s0: frame 1, back ICON_12_057_01PRESSED at 1/0/1/0/0"},
    {"homeTile",
     "s0: frame 1, back PANELSETUPMATRIXUNITHOME at 1/0/1/0/0, content $1 at 1/0/1/0/0; "
     "s6: frame 1, back PANELSETUPMATRIXUNITHOMEPRESSED at 1/0/1/0/0, content $1 at 1/0/1/0/0"},
    {"sheet", "s0: frame 1, fill (255,255,255)"},
    {"tutorialFrame", "s0: frame 1, back PANELWITHBACKFORWARDNOBREADCRUMB at 1/0/1/0/0"},
    // $1 PREVIOUS or NEXT.
    {"history",
     "s0: frame 1, back BUTTONPANELTUTORIALNORMAL at 1/0/1/0/0, content ICON$1NORMAL at 1/0/1/0/0; "
     "s1: back BUTTONPANELTUTORIALDISABLED at 1/0/1/0/0, content ICON$1DISABLED at 1/0/1/0/0; "
     "s2: frame 1, back BUTTONPANELTUTORIALPRESSED at 1/0/1/0/0, content ICON$1PRESSED at 1/0/1/0/0; "
     "s3: back BUTTONPANELTUTORIALDISABLED at 1/0/1/0/0, content ICON$1DISABLED at 1/0/1/0/0"},
    {"veil", "s0: frame 1, fill (0,0,0) alpha 204"},
    {"buttonBar", "s0: frame 7, fill (0,0,0) alpha 51"},
    {"helpButton", "s0: frame 1, label \"Help\" f2 (255,255,255) at 1/0/1/0/0; s2: frame 1, label \"Help\" f2 (255,255,255) at 1/0/1/0/0"},
    {"close",
     "s0: frame 1, back BUTTONPANELCLOSENORMAL at 1/0/1/0/0; s2: frame 1, back BUTTONPANELCLOSENORMAL at 1/0/1/0/0; "
     "s6: frame 1, back BUTTONPANELCLOSEPRESSED at 1/0/1/0/0"},
};

// The root on the wallpaper, the root deck, the auto-save panel, the sub-mode deck and the
// setup panel down to the setup menu deck, whose cards follow. Page models A, B and C are the
// build's models pageA, pageB and pageC.
constexpr Node kSetupFrame[] = {
    {0, "root", "panel", 0, 0, 480, 272, "model=wallpaper status look=screen"},
    {1, "rootDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "autoSavePanel", "panel", 0, 0, 480, 272, "model=autoSave status look=root"},
    {3, "subModeDeck", "deck", 0, 0, 480, 272, "model=subModePage status look=root"},
    {4, "setupPanel", "panel", 0, 0, 480, 272, "status look=plain"},
    {5, "helpDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {6, "pagesPanel", "panel", 0, 0, 480, 272, "status look=plain"},
    {7, "menuDeck", "deck", 0, 0, 480, 272, "model=local(pageA) status look=plain"},
};

// Card 1 of the setup help deck: the help popup, a veil with a bar that rises from 90 pixels
// below; its button opens the context help, then closes the popup.
constexpr Node kHelpPopup[] = {
    {0, "helpPopup", "popup", 0, 0, 480, 272, "status look=veil"},
    {1, "helpBar", "panel", 170, 182, 140, 90, "status look=buttonBar show=fader(0, 0, 90, 1, 400, 2)"},
    {2, "helpButton", "button", 7, 3, 127, 40, "look=helpButton click=contextHelp"},
};
// Cards 1 to 5 of the sub-mode deck: busy during the restore of user settings, the home menu,
// the tutorial (an hourglass, then "sewing.htm" one kit tick later), calculator, stitch counter.
constexpr Node kSubModeCards[] = {
    {0, "busyPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "", "panel", 218, 64, 62, 60, "look=busy"},
    {1, "", "panel", 164, 114, 170, 69, "look=restore"},
    {0, "home", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "w5223", "button", 15, 15, 150, 106, "help=w5223 look=homeTile(ICON_15_001_01NORMAL) release click=sewMode(6, 0)"},
    {1, "w5224", "button", 165, 15, 150, 106,
     "help=w5224 look=homeTile(ICON_15_003_01NORMAL) release click=sewMode(3, 1) click=select(local(pageA), 0)"},
    {1, "w5225", "button", 315, 15, 150, 106, "help=w5225 look=homeTile(ICON_15_002_01NORMAL) release click=sewMode(3, 158)"},
    {1, "w5226", "button", 15, 125, 150, 106, "help=w5226 look=homeTile(ICON_15_004_01NORMAL) release click=select(subModePage, 3)"},
    {1, "w5227", "button", 165, 125, 150, 106, "help=w5227 look=homeTile(ICON_15_005_01NORMAL) release click=select(subModePage, 4)"},
    {1, "w5228", "button", 315, 125, 150, 106, "help=w5228 look=homeTile(ICON_15_006_01NORMAL) release click=select(subModePage, 5)"},
    {0, "tutorial", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "tutorialDeck", "deck", 0, 0, 480, 272, "model=local(tutorialPage) status look=plain autoAdvance=1 show=select(local(tutorialPage), 0)"},
    {2, "", "panel", 0, 0, 480, 272, "look=busy"},
    {2, "tutorialPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {3, "", "panel", 5, 5, 426, 262, "look=sheet"},
    {3, "", "panel", 0, 0, 480, 272, "look=tutorialFrame"},
    {3, "", "panel", 16, 11, 400, 250, "status look=plain"},
    {4, "tutorialHtml", "html", 0, 0, 400, 250, "look=plain"},
    {3, "tutorialBack", "button", 423, 216, 53, 53, "look=history(PREVIOUS) release repeat=1"},
    {3, "tutorialForward", "button", 423, 161, 53, 53, "look=history(NEXT) release repeat=1"},
    {3, "", "button", 726, 0, 74, 70, "help=w0266 look=close"},
};
// Card 1 of the root deck.
constexpr Node kRootBusy[] = {{0, "rootBusy", "panel", 0, 0, 480, 272, "status look=busy"}};

// Virtual function 46 on the setup pages: one press leaves for stitch-regulated sewing, two
// within 350 ms send function 39. Switches and wallpaper entries save the settings after their
// click has changed the value. The page switches follow in the final wiring (SetupWiring.cpp).
constexpr const char* kSetupWiring[] = {
    "setupKey(pagesPanel, doublePress(sewMode(6, 0), sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
    "setupKey(home, doublePress(sewMode(6, 0), sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
    "setupKey(tutorial, doublePress(sewMode(6, 0), sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
    "setupKey(helpPopup, doublePress(select(deck(helpDeck), 0), select(deck(helpDeck), 0)))",
    "htmlPage(tutorialHtml, 'sewing.htm')",
    "addClick(w5240, saveSettings)",
    "addClick(w5237, saveSettings)",
    "addClick(w5238, saveSettings)",
    "addClick(theme1, saveSettings)",
    "addClick(theme2, saveSettings)",
    "addClick(theme3, saveSettings)",
    "addClick(theme4, saveSettings)",
    "addClick(theme5, saveSettings)",
    "addClick(theme6, saveSettings)",
    "addClick(texture1, saveSettings)",
    "addClick(texture2, saveSettings)",
    "addClick(texture3, saveSettings)",
};

std::vector<LookDef> setupLooks()
{
    std::vector<LookDef> looks(std::begin(kSetupFrameLooks), std::end(kSetupFrameLooks));
    for (const LookDef& look : setupPageLooks()) looks.push_back(look);
    for (const LookDef& look : machineSettingsLooks()) looks.push_back(look);
    for (const LookDef& look : calculatorLooks()) looks.push_back(look);
    for (const LookDef& look : resetPagesLooks()) looks.push_back(look);
    for (const LookDef& look : lightPagesLooks()) looks.push_back(look);
    return looks;
}

std::vector<Segment> setupSegments()
{
    std::vector<Segment> segments{{kSetupFrame, 0}};
    for (int card = 0; card < 6; ++card) segments.push_back({setupMenuPage(card), 8});
    for (const Segment& segment : machineSettingsSegments()) segments.push_back(segment);
    segments.push_back({kHelpPopup, 6});
    segments.push_back({kSubModeCards, 4});
    for (const Segment& segment : calculatorSegments()) segments.push_back(segment);
    segments.push_back({kRootBusy, 2});
    return segments;
}

std::vector<const char*> setupWiring()
{
    std::vector<const char*> wiring(std::begin(kSetupWiring), std::end(kSetupWiring));
    for (const char* record : machineSettingsWiring()) wiring.push_back(record);
    for (const char* record : calculatorWiring()) wiring.push_back(record);
    for (const char* record : setupWiringRows()) wiring.push_back(record);
    return wiring;
}

}  // namespace

const Description& setupScreen()
{
    static const std::vector<Segment> segments = setupSegments();
    static const std::vector<LookDef> looks = setupLooks();
    static const std::vector<const char*> wiring = setupWiring();
    static const Description description{"setup", segments, looks, wiring, &calculatorWords()};
    return description;
}

const CDescriptionRegistration kSetupRegistration(&setupScreen);

}  // namespace UICZorva::screens
