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

// The slider group's place and the pixels in which the display's differs from the lights':
// x, y and width of the group, the value bar's and the handle's y, the touch bar's width.
#define SETUP_LIGHT_DISPLAY 93, 7, 200, 44, 16, 147
#define SETUP_LIGHT_LAMP 94, 6, 201, 45, 17, 146

// The brightness slider on the model (a model reference in quotes), its ids prefixed by P.
#define SETUP_LIGHT_SLIDER(depth, P, model, geometry) SETUP_LIGHT_SLIDER_AT(depth, P, model, geometry)
#define SETUP_LIGHT_SLIDER_AT(depth, P, model, x, y, w, barY, handleY, touchW)                                          \
    {depth, P "Slider", "panel", x, y, w, 95, "status look=plain"},                                                     \
        {depth + 1, P "Bar", "barGraph", 30, barY, 144, 3, "model=" model " look=lightThinBar marker=1"},              \
        {depth + 1, P "DefaultBar", "barGraph", 30, 53, 144, 4, "model=" model " look=lightDefaultBar showDefault marker=2"}, \
        {depth + 1, P "DefaultMarker", "panel", 120, 32, 30, 30, "kitid=2 look=lightDefaultMarker"},                   \
        {depth + 1, P "Handle", "panel", 21, handleY, 61, 60, "kitid=1 look=lightHandle"},                             \
        {depth + 1, P "Touch", "barGraph", 29, 7, touchW, 80, "model=" model " look=stepFrame interactive alternate"}

// Reset (the model's default), minus and plus by 5 on the model, with their help topics.
#define SETUP_LIGHT_BUTTONS(depth, P, model, resetHelp, minusHelp, plusHelp)                                        \
    {depth, P "Reset", "valueButton", 4, 5, 100, 52, "model=" model " help=" resetHelp " look=lightDial reset"},      \
        {depth, P "Minus", "valueButton", 6, 49, 50, 52,                                                              \
         "model=" model " help=" minusHelp " look=stepButton(MINUS) step=-5 repeat=1 nowrap"},                        \
        {depth, P "Plus", "valueButton", 52, 49, 50, 52, "model=" model " help=" plusHelp " look=stepButton(PLUS) step=5 repeat=1 nowrap"}

// The greyed copy of the buttons.
#define SETUP_LIGHT_GREYED(depth, resetHelp, minusHelp, plusHelp)                     \
    {depth, "", "panel", 4, 5, 100, 52, "help=" resetHelp " look=lightDialOff"},      \
        {depth, "", "panel", 6, 49, 50, 52, "help=" minusHelp " look=lightMinusOff"}, \
        {depth, "", "panel", 52, 49, 50, 52, "help=" plusHelp " look=lightPlusOff"}

// Card 6: the panel of the light deck.
constexpr Node kSetupLightFrame[] = {
    {0, "light", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "lightDeck", "deck", 0, 0, 480, 272, "model=local(lightPage) status look=plain show=select(local(lightPage), 0)"},
};

// Light deck card 0: the light menu.
constexpr Node kSetupLightMenu[] = {
    {0, "lightMenu", "panel", 0, 0, 480, 272, "status look=page"},
    {1, "lightMenuSetup", "button", 7, 5, 53, 36, "status look=stepFrame release"},
    {2, "", "panel", 0, 3, 53, 30, "look=setupStep"},
    {1, "lightMenuMachine", "button", 56, 5, 53, 36, "look=machineStep"},
    {1, "", "panel", 105, 5, 53, 36, "status look=stepFrame"},
    {2, "lightMenuStep", "panel", 0, 0, 53, 36, "look=lightCrumb(ICONBREADCRUMBSEWINGLIGHTNORMAL) show=fader(0, -54, 0, 1, 500, 2)"},
    {1, "", "panel", 15, 50, 149, 210, "status look=tallTile(ICON_12_033_01NORMAL)"},
    {2, "w5289", "button", 0, 0, 149, 210, "help=w5289 look=tallMore release"},
    {1, "", "panel", 165, 50, 149, 210, "status look=tallTile(ICON_12_077_01NORMAL)"},
    {2, "w5290", "button", 0, 0, 149, 210, "help=w5290 look=tallMore release"},
    {1, "", "panel", 315, 50, 149, 210, "status look=tallTile(ICON_12_076_01NORMAL)"},
    {2, "w5291", "button", 0, 0, 149, 210, "help=w5291 look=tallMore release"},
};

// Light deck card 1: the display brightness; its close button lies off the screen.
constexpr Node kSetupDisplayBrightness[] = {
    {0, "displayBrightness", "panel", 0, 0, 480, 272, "status look=page"},
    {1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode"},
    {1, "", "panel", 154, 5, 53, 36, "status look=plain"},
    {2, "displayBrightnessStep", "panel", 0, 0, 53, 36, "look=follow(ICONBREADCRUMBLCDNORMAL) show=fader(0, -64, 0, 1, 500, 2)"},
    {1, "displayBrightnessLight", "button", 105, 5, 53, 36, "look=lightStep"},
    {1, "displayBrightnessSetup", "button", 7, 5, 53, 36, "status look=stepFrame release"},
    {2, "", "panel", 0, 3, 53, 30, "look=setupStep"},
    {1, "displayBrightnessMachine", "button", 56, 5, 53, 36, "look=machineStep"},
    {1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_033_01NORMAL)"},
    {1, "", "panel", 165, 49, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_SLIDER(2, "displayBrightness", "param(75)", SETUP_LIGHT_DISPLAY),
    SETUP_LIGHT_BUTTONS(2, "displayBrightness", "param(75)", "w4744", "w5246", "w5247"),
};

// Light deck card 2: the sewing light, its brightness live only while it is on.
constexpr Node kSetupSewingLight[] = {
    {0, "sewingLight", "panel", 0, 0, 480, 272, "status look=page"},
    {1, "sewingLightSetup", "button", 7, 5, 53, 36, "status look=stepFrame release"},
    {2, "", "panel", 0, 3, 53, 30, "look=setupStep"},
    {1, "sewingLightMachine", "button", 56, 5, 53, 36, "look=machineStep"},
    {1, "sewingLightLight", "button", 105, 5, 53, 36, "look=lightStep"},
    {1, "", "panel", 154, 5, 53, 36, "status look=plain"},
    {2, "sewingLightStep", "panel", 0, 0, 53, 36, "look=lightCrumb(ICONBREADCRUMBLIGHTGENERALNORMAL) show=fader(0, -64, 0, 1, 500, 2)"},
    {1, "", "panel", 15, 49, 150, 106, "status look=lightSymbol(ICON_12_077_01NORMAL)"},
    {2, "sewingLightSwitch", "valueButton", 40, 50, 70, 52, "model=param(322) help=w5250 look=switch"},
    {1, "sewingLightDeck", "deck", 165, 49, 300, 106, "model=param(322) status look=plain keepRange"},
    {2, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_GREYED(3, "w4744", "w5248", "w5249"),
    {2, "", "panel", 0, 0, 300, 106, "status look=plain"},
    {3, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_SLIDER(4, "sewingLight", "param(321)", SETUP_LIGHT_LAMP),
    SETUP_LIGHT_BUTTONS(4, "sewingLight", "param(321)", "w4744", "w5248", "w5249"),
};

// Light deck card 3: the black light; its close button lies off the screen.
constexpr Node kSetupBlackLight[] = {
    {0, "blackLight", "panel", 0, 0, 480, 272, "status look=page"},
    {1, "", "button", 733, 0, 67, 69, "look=pageClose release click=previousRunMode"},
    {1, "blackLightSetup", "button", 7, 5, 53, 36, "status look=stepFrame release"},
    {2, "", "panel", 0, 3, 53, 30, "look=setupStep"},
    {1, "blackLightMachine", "button", 56, 5, 53, 36, "look=machineStep"},
    {1, "blackLightLight", "button", 105, 5, 53, 36, "look=lightStep"},
    {1, "", "panel", 154, 5, 53, 36, "status look=plain"},
    {2, "blackLightStep", "panel", 0, 0, 53, 36, "look=follow(ICONBREADCRUMBUVLIGHTNORMAL) show=fader(0, -64, 0, 1, 500, 2)"},
    {1, "blackLightDeck", "deck", 165, 49, 300, 106, "model=param(686) status look=plain keepRange"},
    {2, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_GREYED(3, "w4744", "w5293", "w5294"),
    {2, "", "panel", 0, 0, 300, 106, "status look=plain"},
    {3, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_SLIDER(4, "blackLight", "param(685)", SETUP_LIGHT_LAMP),
    SETUP_LIGHT_BUTTONS(4, "blackLight", "param(685)", "w4744", "w5293", "w5294"),
    {1, "", "panel", 15, 49, 150, 106, "status look=lightSymbol(ICON_12_076_01NORMAL)"},
    {2, "blackLightSwitch", "valueButton", 40, 50, 70, 52, "model=param(686) help=w5292 look=switch"},
};

// Card 7: the lighting page, the display brightness above, the sewing light below.
constexpr Node kSetupLighting[] = {
    {0, "lighting", "panel", 0, 0, 480, 272, "status look=page"},
    {1, "lightingSewingDeck", "deck", 165, 155, 300, 106, "model=param(322) status look=plain keepRange"},
    {2, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_GREYED(3, "w5233", "w5248", "w5249"),
    {2, "", "panel", 0, 0, 300, 106, "status look=plain"},
    {3, "", "panel", 0, 0, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_SLIDER(4, "lightingSewing", "param(321)", SETUP_LIGHT_LAMP),
    SETUP_LIGHT_BUTTONS(4, "lightingSewing", "param(321)", "w5233", "w5248", "w5249"),
    {1, "lightingSetup", "button", 7, 5, 53, 36, "status look=stepFrame release"},
    {2, "", "panel", 0, 3, 53, 30, "look=setupStep"},
    {1, "lightingMachine", "button", 56, 5, 53, 36, "look=machineStep"},
    {1, "", "panel", 105, 5, 53, 36, "status look=stepFrame"},
    {2, "lightingStep", "panel", 0, 0, 53, 36, "look=lightingCrumb show=fader(0, -54, 0, 1, 500, 2)"},
    {1, "", "panel", 15, 49, 150, 106, "look=unit02(ICON_12_033_01NORMAL)"},
    {1, "", "panel", 15, 155, 150, 106, "look=lightSymbol(ICON_12_028_01NORMAL)"},
    {1, "lightingSwitch", "valueButton", 55, 204, 70, 52, "model=param(322) help=w5250 look=switch"},
    {1, "", "panel", 165, 49, 300, 106, "status look=lightBox"},
    SETUP_LIGHT_SLIDER(2, "lightingDisplay", "param(75)", SETUP_LIGHT_DISPLAY),
    SETUP_LIGHT_BUTTONS(2, "lightingDisplay", "param(75)", "w5233", "w5246", "w5247"),
};

#undef SETUP_LIGHT_DISPLAY
#undef SETUP_LIGHT_LAMP
#undef SETUP_LIGHT_SLIDER
#undef SETUP_LIGHT_SLIDER_AT
#undef SETUP_LIGHT_BUTTONS
#undef SETUP_LIGHT_GREYED

constexpr Segment kSetupLightSegments[] = {
    {kSetupLightFrame, 10},        {kSetupLightMenu, 12}, {kSetupDisplayBrightness, 12},
    {kSetupSewingLight, 12},       {kSetupBlackLight, 12}, {kSetupLighting, 10},
};

}  // namespace

std::span<const Segment> lightPagesSegments()
{
    return kSetupLightSegments;
}

std::span<const LookDef> lightPagesLooks()
{
    return kSetupLightLooks;
}

}  // namespace UICZorva::screens
