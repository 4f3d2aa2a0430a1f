// Cards 4 and 5 of the sub-mode deck: the calculator on the setup sub-application's text
// model, and the trip stitch counter (parameter 474 minus the mark 657 of its last reset).
// Each page is card 0 of a deck of its own whose card 1 is a help popup; the popup closes
// that deck, not the setup help deck.
#include "ui/UICZorva/screens/SetupScreen.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kCalcLooks[] = {
    // $1 BACKSPACE, CLEAR, DIVIDE, MULTIPLICATE, SUBSTRACT, ADD, EQUAL, 0 to 9 or POINT.
    {"calcKey",
     "s0: frame 1, back BUTTONPANELCALCULATOR$1NORMAL at C0/C0; s2: frame 1, back BUTTONPANELCALCULATOR$1PRESSED at C0/C0"},
    {"calcEntry",
     "s0: frame 1, value f2 (255,255,255) at R10/C0, back INPUTFIELDTEXTCALCULATOR at C0/C0; "
     "s2: frame 1, value f2 (255,255,255) at R10/C0, back INPUTFIELDTEXTCALCULATOR at C0/C0"},
    {"tripReset",
     "s0: frame 1, back BUTTONIDIALOGTRIPCOUNTERNORMALRESET at C0/C0; "
     "s2: frame 1, back BUTTONIDIALOGTRIPCOUNTERPRESSEDRESET at C0/C0"},
    {"tripCount", "s0: frame 1, value f2 (255,255,255) at L0/C0*"},
};

// Card 4: the key block on a 50-pixel column and a 42-pixel row pitch.
constexpr Node kCalculator[] = {
    {0, "calculator", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "calculatorDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "calculatorPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {3, "calcBackspace", "button", 287, 4, 58, 52, "look=calcKey(BACKSPACE) release click=backSpace"},
    {3, "calcEntry", "button", 142, 10, 148, 39, "model=textModel look=calcEntry release click=clearText"},
    {3, "calcClear", "button", 137, 46, 108, 52, "look=calcKey(CLEAR) release click=calculate(1)"},
    {3, "calcDivide", "button", 237, 46, 58, 52, "look=calcKey(DIVIDE) release click=calculate(2)"},
    {3, "calcMultiply", "button", 287, 46, 58, 52, "look=calcKey(MULTIPLICATE) release click=calculate(3)"},
    {3, "calcSubtract", "button", 287, 88, 58, 52, "look=calcKey(SUBSTRACT) release click=calculate(4)"},
    {3, "calcAdd", "button", 287, 130, 58, 52, "look=calcKey(ADD) release click=calculate(5)"},
    {3, "calcEquals", "button", 287, 172, 58, 94, "look=calcKey(EQUAL) release click=calculate(6)"},
    {3, "calc1", "button", 137, 172, 58, 52, "look=calcKey(1) release click=addText('1')"},
    {3, "calc2", "button", 187, 172, 58, 52, "look=calcKey(2) release click=addText('2')"},
    {3, "calc3", "button", 237, 172, 58, 52, "look=calcKey(3) release click=addText('3')"},
    {3, "calc4", "button", 137, 130, 58, 52, "look=calcKey(4) release click=addText('4')"},
    {3, "calc5", "button", 187, 130, 58, 52, "look=calcKey(5) release click=addText('5')"},
    {3, "calc6", "button", 237, 130, 58, 52, "look=calcKey(6) release click=addText('6')"},
    {3, "calc7", "button", 137, 88, 58, 52, "look=calcKey(7) release click=addText('7')"},
    {3, "calc8", "button", 187, 88, 58, 52, "look=calcKey(8) release click=addText('8')"},
    {3, "calc9", "button", 237, 88, 58, 52, "look=calcKey(9) release click=addText('9')"},
    {3, "calcPoint", "button", 237, 214, 58, 52, "look=calcKey(POINT) release click=addText('.')"},
    {3, "calc0", "button", 137, 214, 108, 52, "look=calcKey(0) release click=addText('0')"},
    {2, "calculatorPopup", "popup", 0, 0, 480, 272, "status look=veil"},
    {3, "calculatorBar", "panel", 170, 182, 140, 90, "status look=buttonBar show=fader(0, 0, 90, 1, 400, 2)"},
    {4, "calculatorHelp", "button", 7, 3, 127, 40, "look=helpButton click=contextHelp"},
};

// Card 5: the readout follows both parameters; the reset button marks the total now.
constexpr Node kStitchCounter[] = {
    {0, "stitchCounter", "panel", 0, 0, 480, 272, "status look=plain"},
    {1, "stitchCounterDeck", "deck", 0, 0, 480, 272, "status look=plain"},
    {2, "stitchCounterPage", "panel", 0, 0, 480, 272, "status look=plain"},
    {3, "", "panel", 15, 15, 150, 106, "look=unit02(ICON_15_006_01NORMAL)"},
    {3, "", "panel", 165, 15, 300, 106, "status look=unit04"},
    {4, "w5229", "button", 230, 28, 58, 52, "help=w5229 look=tripReset click=copy(param(657), param(474))"},
    {4, "tripCount", "panel", 20, 40, 200, 29,
     "model=numericText(sum(param(474), multiplied(param(657), -1)), '%.0f Stitches', 1) look=tripCount"},
    {2, "stitchCounterPopup", "popup", 0, 0, 480, 272, "status look=veil"},
    {3, "stitchCounterBar", "panel", 170, 182, 140, 90, "status look=buttonBar show=fader(0, 0, 90, 1, 400, 2)"},
    {4, "stitchCounterHelp", "button", 7, 3, 127, 40, "look=helpButton click=contextHelp"},
};

// The key handlers of the two pages and their popups, after the tree exists: on a page one press
// of virtual function 46 leaves for stitch-regulated sewing, two within 350 ms send function 39.
constexpr const char* kCalcWiring[] = {
    "setupKey(calculatorPage, doublePress(sewMode(6, 0), sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
    "setupKey(calculatorPopup, doublePress(select(deck(calculatorDeck), 0), select(deck(calculatorDeck), 0)))",
    "setupKey(stitchCounterPage, doublePress(sewMode(6, 0), sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')))",
    "setupKey(stitchCounterPopup, doublePress(select(deck(stitchCounterDeck), 0), select(deck(stitchCounterDeck), 0)))",
};

constexpr Segment kCalcSegments[] = {{kCalculator, 4}, {kStitchCounter, 4}};

}  // namespace

std::span<const Segment> calculatorSegments()
{
    return kCalcSegments;
}

std::span<const LookDef> calculatorLooks()
{
    return kCalcLooks;
}

std::span<const char* const> calculatorWiring()
{
    return kCalcWiring;
}

}  // namespace UICZorva::screens
