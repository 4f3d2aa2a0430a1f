// Cards 6 and 7 of the machine-settings deck. Card 6 holds the light deck on a page model of its
// own, which opens on the light menu each time it shows; its cards set the display brightness
// (75), the sewing light (322 on or off, 321 its brightness) and the black light (686, 685).
// Card 7, the lighting page, sets the display brightness and the sewing light on one page.
//
// A brightness is a slider (the value bar moves the handle, kit id 1; the default bar moves the
// default marker, kit id 2; the touch bar over them sets the value) with a reset button that
// shows the value, and minus and plus by 5. While a light is off its deck shows the greyed
// copy of the buttons, pictures without a model.
#include "ui/UICZorva/screens/SetupScreen.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/SetupCrumbs.h"
#include "ui/UICZorva/screens/SetupTiles.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kSetupLightLooks[] = {
    {"lightStep",
     "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSEWINGLIGHTNORMAL at L9/C0; "
     "s2: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSEWINGLIGHTNORMAL at L9/C0"},
    // $1 the breadcrumb's icon, lower than on the other pages.
    {"lightCrumb", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content $1 at L9/C0"},
    {"lightingCrumb", "s0: frame 1, back BUTTONPANELBREADCRUMBFOLLOW at C0/C0, content ICONBREADCRUMBSEWINGLIGHTNORMAL at C3/C0"},
    // $1 the symbol, raised by 20 pixels above the switch.
    {"lightSymbol", "s0: frame 1, back PANELSETUPMATRIXUNIT02 at C0/C0, content $1 at C0/C-20"},
    {"lightBox", "s0: frame 1, back PANELSETUPMATRIXUNIT03 at C0/C0"},
    {"lightThinBar", "s0: frame 2; s2: frame 2, fill (255,255,255), line (255,255,255); s4: frame 2, fill (255,255,255)"},
    {"lightDefaultBar", "s0: frame 1; s2: frame 1; s4: frame 1, value f4 (0,0,0) at C0/C0"},
    {"lightDefaultMarker", "s0: frame 1, back SMALLSLIDERDEFAULTVALUENORMAL at C0/C0"},
    {"lightHandle", "s0: frame 1, back SMALLSLIDERHANDLENORMAL at C0/C0"},
    {"lightDial",
     "s0: frame 1, value f2 (48,48,48) at C0/C0*, back BUTTONIDIALOGVALUEEDITDIALNORMALNOICON at C0/C0; "
     "s1: back BUTTONIDIALOGVALUEEDITDIALNORMALNOICON at C0/C0; "
     "s2: frame 1, value f2 (48,48,48) at C0/C0*, back BUTTONIDIALOGVALUEEDITDIALSELECTEDNOICON at C0/C0; "
     "s3: back BUTTONIDIALOGVALUEEDITDIALDISABLEDNOICON at C0/C0*; "
     "s6: frame 1, value f4 (255,255,255) at C0/C0*, back BUTTONIDIALOGVALUEEDITDIALPRESSEDNOICON at C0/C0"},
    {"lightDialOff", "s0: frame 1, back BUTTONIDIALOGVALUEEDITDIALDISABLEDNOICON at C0/C0"},
    {"lightMinusOff", "s0: frame 1, back BUTTONIDIALOGVALUEEDITTOGGLEDISABLEDMINUS at C0/C0"},
    {"lightPlusOff",
     "s0: frame 1, back BUTTONIDIALOGVALUEEDITTOGGLEDISABLEDPLUS at C0/C0; s1: back BUTTONIDIALOGVALUEEDITTOGGLEDISABLEDPLUS at C0/C0*"},
};

// The place of a slider group and the pixels in which the display's differs from the lights':
// x, y and width of the group, the value bar's and the handle's y, the touch bar's width.
struct CLightSliderPlace {
    int x, y, w, barY, handleY, touchW;
};

constexpr CLightSliderPlace kDisplaySlider{93, 7, 200, 44, 16, 147};
constexpr CLightSliderPlace kLampSlider{94, 6, 201, 45, 17, 146};

// A brightness's help topics: reset, minus, plus.
struct CLightHelp {
    const char* reset;
    const char* minus;
    const char* plus;
};

// The brightness slider on the model, its ids prefixed by the prefix.
void addLightSlider(CScreenRows& rows, int depth, const std::string& prefix, const std::string& model, const CLightSliderPlace& at)
{
    rows.add(depth, prefix + "Slider", "panel", at.x, at.y, at.w, 95, "status look=plain");
    rows.add(depth + 1, prefix + "Bar", "barGraph", 30, at.barY, 144, 3, "model=" + model + " look=lightThinBar marker=1");
    rows.add(depth + 1, prefix + "DefaultBar", "barGraph", 30, 53, 144, 4, "model=" + model + " look=lightDefaultBar showDefault marker=2");
    rows.add(depth + 1, prefix + "DefaultMarker", "panel", 120, 32, 30, 30, "kitid=2 look=lightDefaultMarker");
    rows.add(depth + 1, prefix + "Handle", "panel", 21, at.handleY, 61, 60, "kitid=1 look=lightHandle");
    rows.add(depth + 1, prefix + "Touch", "barGraph", 29, 7, at.touchW, 80, "model=" + model + " look=stepFrame interactive alternate");
}

// Reset (the model's default), minus and plus by 5 on the model.
void addLightButtons(CScreenRows& rows, int depth, const std::string& prefix, const std::string& model, const CLightHelp& help)
{
    rows.add(depth, prefix + "Reset", "valueButton", 4, 5, 100, 52, "model=" + model + " help=" + help.reset + " look=lightDial reset");
    rows.add(depth, prefix + "Minus", "valueButton", 6, 49, 50, 52,
             "model=" + model + " help=" + help.minus + " look=stepButton(MINUS) step=-5 repeat=1 nowrap");
    rows.add(depth, prefix + "Plus", "valueButton", 52, 49, 50, 52,
             "model=" + model + " help=" + help.plus + " look=stepButton(PLUS) step=5 repeat=1 nowrap");
}

// The deck of a light that can be off, at (165, y): on the switch's parameter the greyed copy of
// the buttons (pictures without a model) while it is off, the slider and the buttons on the
// brightness's model while it is on.
void addLampDeck(CScreenRows& rows, const std::string& id, int y, int switchParam, const std::string& prefix, const std::string& model,
                 const CLightHelp& help)
{
    rows.add(1, id, "deck", 165, y, 300, 106, "model=param(" + std::to_string(switchParam) + ") status look=plain keepRange");
    rows.add(2, "", "panel", 0, 0, 300, 106, "status look=lightBox");
    rows.add(3, "", "panel", 4, 5, 100, 52, std::string("help=") + help.reset + " look=lightDialOff");
    rows.add(3, "", "panel", 6, 49, 50, 52, std::string("help=") + help.minus + " look=lightMinusOff");
    rows.add(3, "", "panel", 52, 49, 50, 52, std::string("help=") + help.plus + " look=lightPlusOff");
    rows.add(2, "", "panel", 0, 0, 300, 106, "status look=plain");
    rows.add(3, "", "panel", 0, 0, 300, 106, "status look=lightBox");
    addLightSlider(rows, 4, prefix, model, kLampSlider);
    addLightButtons(rows, 4, prefix, model, help);
}

// Card 6: the panel of the light deck.
constexpr Node kSetupLightFrame[] = {
    {0, "light", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "lightDeck", "deck", 0, 0, 480, 272, "model=local(lightPage) status look=plain show=select(local(lightPage), 0)"},
};

constexpr CSetupTile kLightMenuTiles[] = {
    {15, 50, "ICON_12_033_01NORMAL", "w5289"},
    {165, 50, "ICON_12_077_01NORMAL", "w5290"},
    {315, 50, "ICON_12_076_01NORMAL", "w5291"},
};

// Light deck card 0: the light menu.
void makeLightMenuPage(CScreenRows& rows)
{
    addMachineSubmenu(rows, "lightMenu", "lightCrumb(ICONBREADCRUMBSEWINGLIGHTNORMAL)", CTileSize::Tall, kLightMenuTiles);
}

// Light deck card 1: the display brightness; its close button lies off the screen.
void makeDisplayBrightnessPage(CScreenRows& rows)
{
    rows.add(0, "displayBrightness", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode");
    addOwnCrumb(rows, 3, "displayBrightnessStep", "follow(ICONBREADCRUMBLCDNORMAL)", -64);
    addCrumbStep(rows, CCrumbStep::Light, "displayBrightnessLight");
    addCrumbStep(rows, CCrumbStep::Setup, "displayBrightnessSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "displayBrightnessMachine");
    rows.add(1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_033_01NORMAL)");
    rows.add(1, "", "panel", 165, 49, 300, 106, "status look=lightBox");
    addLightSlider(rows, 2, "displayBrightness", "param(75)", kDisplaySlider);
    addLightButtons(rows, 2, "displayBrightness", "param(75)", {"w4744", "w5246", "w5247"});
}

// Light deck card 2: the sewing light, its brightness live only while it is on.
void makeSewingLightPage(CScreenRows& rows)
{
    rows.add(0, "sewingLight", "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Setup, "sewingLightSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "sewingLightMachine");
    addCrumbStep(rows, CCrumbStep::Light, "sewingLightLight");
    addOwnCrumb(rows, 3, "sewingLightStep", "lightCrumb(ICONBREADCRUMBLIGHTGENERALNORMAL)", -64);
    rows.add(1, "", "panel", 15, 49, 150, 106, "status look=lightSymbol(ICON_12_077_01NORMAL)");
    rows.add(2, "sewingLightSwitch", "valueButton", 40, 50, 70, 52, "model=param(322) help=w5250 look=switch");
    addLampDeck(rows, "sewingLightDeck", 49, 322, "sewingLight", "param(321)", {"w4744", "w5248", "w5249"});
}

// Light deck card 3: the black light; its close button lies off the screen.
void makeBlackLightPage(CScreenRows& rows)
{
    rows.add(0, "blackLight", "panel", 0, 0, 480, 272, "status look=page");
    rows.add(1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode");
    addCrumbStep(rows, CCrumbStep::Setup, "blackLightSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "blackLightMachine");
    addCrumbStep(rows, CCrumbStep::Light, "blackLightLight");
    addOwnCrumb(rows, 3, "blackLightStep", "follow(ICONBREADCRUMBUVLIGHTNORMAL)", -64);
    addLampDeck(rows, "blackLightDeck", 49, 686, "blackLight", "param(685)", {"w4744", "w5293", "w5294"});
    rows.add(1, "", "panel", 15, 49, 150, 106, "status look=lightSymbol(ICON_12_076_01NORMAL)");
    rows.add(2, "blackLightSwitch", "valueButton", 40, 50, 70, 52, "model=param(686) help=w5292 look=switch");
}

// Card 7: the lighting page, the display brightness above, the sewing light below.
void makeLightingPage(CScreenRows& rows)
{
    rows.add(0, "lighting", "panel", 0, 0, 480, 272, "status look=page");
    addLampDeck(rows, "lightingSewingDeck", 155, 322, "lightingSewing", "param(321)", {"w5233", "w5248", "w5249"});
    addCrumbStep(rows, CCrumbStep::Setup, "lightingSetup");
    addCrumbStep(rows, CCrumbStep::Machine, "lightingMachine");
    addOwnCrumb(rows, 2, "lightingStep", "lightingCrumb", -54);
    rows.add(1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_033_01NORMAL)");
    rows.add(1, "", "panel", 15, 155, 150, 106, "look=lightSymbol(ICON_12_028_01NORMAL)");
    rows.add(1, "lightingSwitch", "valueButton", 55, 204, 70, 52, "model=param(322) help=w5250 look=switch");
    rows.add(1, "", "panel", 165, 49, 300, 106, "status look=lightBox");
    addLightSlider(rows, 2, "lightingDisplay", "param(75)", kDisplaySlider);
    addLightButtons(rows, 2, "lightingDisplay", "param(75)", {"w5233", "w5246", "w5247"});
}

}  // namespace

std::span<const Segment> lightPagesSegments()
{
    static const Segment segments[] = {
        {kSetupLightFrame, 10},
        {madeRows<&makeLightMenuPage>(), 12},
        {madeRows<&makeDisplayBrightnessPage>(), 12},
        {madeRows<&makeSewingLightPage>(), 12},
        {madeRows<&makeBlackLightPage>(), 12},
        {madeRows<&makeLightingPage>(), 10},
    };
    return segments;
}

std::span<const LookDef> lightPagesLooks()
{
    return kSetupLightLooks;
}

}  // namespace UICZorva::screens
