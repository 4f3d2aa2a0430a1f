// The first cards of the service test deck: "6m Motor Test" (sub-mode 82), "5c Motoric" (74),
// "5f Motoric" (84) and "4h Signals / Sensors" (51).
//
// "6m" starts its test when it shows; its "User RPM:" bar sets the speed limit (307) only
// while the page is shown: showing keeps the limit, hiding (another sub-mode, or the window
// released) sends the kept value back. "5c" and "5f" start and stop their test with the
// letter button; their OK and ESC keys hide while the test runs. "4h" lights a signal panel
// while its parameter (146 to 150) is set.
#include "ui/UICZorva/screens/ServiceTestPage.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kServiceMotorLooks[] = {
    {"motorInstruction",
     "s0: frame 2, fill (255,255,128), label 'Press Foot Control' f5 (0,0,0) at C0/C0*, back AS3-D at L7/C0*"},
    // $1 the caption over the parameter's value.
    {"motorReadout", "s0: frame 2, fill (255,255,128), label '$1' f4 (0,0,0) at C0/T2*, value f4 (0,0,0) at C0/B2*"},
    {"motorSpeedBar",
     "s0: frame 2, line (0,0,0), label 'User RPM:' f4 (0,0,0) at L6/C0*, value f4 (0,0,0) at L5/C0; "
     "s2: frame 2, fill (128,255,255), line (128,255,255), label 'User RPM:' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    // $1 the motor's name.
    {"motorCaption", "s0: frame 7, fill (255,255,128), label '$1' f5 (0,0,0) at C0/C0*"},
    // The start/stop buttons: $1 the letter, $2 the picture.
    {"motorStartStop",
     "s0: frame 4, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*, back $2 at C0/C0; "
     "s2: frame 6, fill (0,255,255) alpha 2, label '$1' f5 (34,106,255) at L7/T0*, back $2 at C0/C0"},
    {"bobbinStartStop",
     "s0: frame 4, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*, back $2 at R0/C0; "
     "s2: frame 6, fill (0,255,255) alpha 2, label '$1' f5 (34,106,255) at L7/T0*, back $2 at R0/C0; "
     "s4: frame 4, label '$1' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    // $1 the signal's name.
    {"crankSignal",
     "s0: frame 7, fill (255,255,128), label '$1' f5 (0,0,0) at L4/C0*; "
     "s2: frame 2, fill (0,255,0), line (128,128,128), label '$1' f4 (0,0,0) at L4/C0*, content ON at R2/C0*"},
    {"crankPosition", "s0: frame 7, fill (255,255,128), label 'Position:' f5 (0,0,0) at L3/C0*, value f5 (0,0,255) at R6/C0*"},
    {"crankSymbol", "s0: frame 2, fill (255,255,0), label 'h' f5 (34,106,255) at L3/T0*, back AS3-E at R7/C0"},
};

const CServiceTestPage& serviceMotorTestPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("motorTestPage", 82, "look=plain show=startTest");
        p->title(1, "6m Motor Test", 18, 445);
        p->add(1, "", "panel", 18, 112, 441, 40, "look=motorInstruction");
        p->add(1, "motorPower", "panel", 17, 160, 83, 54, "model=param(152) look=motorReadout('Watt')");
        p->add(1, "motorSpeed", "panel", 106, 160, 83, 54, "model=param(158) look=motorReadout('S.P.M')");
        p->ok(1, "motorTestOk");
        p->symbol(1, "m", "SRC_MOTOR", 83);
        p->status(1, "motorTestStatus", 0, 222, 315, 44, "plain");
        p->esc(1, "motorTestEsc");
        p->add(1, "motorSpeedLimit", "barGraph", 194, 160, 265, 54,
               "model=param(307) look=motorSpeedBar interactive show=saveParam(307) hide=restoreParams");
        return p;
    }();
    return *page;
}

// "5c" and "5f": the same page for two motors.
const CServiceTestPage* serviceMotoricPage(const char* prefix, int subMode, const char* title, int titleX, const char* caption,
                                    const char* button, int statusY)
{
    const std::string id(prefix);
    auto* p = new CServiceTestPage(id + "Page", subMode);
    p->title(1, title, titleX);
    p->add(1, "", "panel", 18, 131, 441, 58, std::string("look=motorCaption('") + caption + "')");
    p->add(1, id + "StartStop", "valueButton", 198, 48, 90, 58, std::string("model=startStop look=") + button);
    p->ok(1, id + "Ok", true);
    p->status(1, id + "Status", 0, statusY);
    p->esc(1, id + "Esc", true);
    return p;
}

const CServiceTestPage& serviceTensionMotorPage()
{
    static const CServiceTestPage* page = serviceMotoricPage("tensionMotor", 74, "5c Motoric", 18, "Thread Tension Stepping Motor",
                                                      "motorStartStop(c, TT)", 226);
    return *page;
}

const CServiceTestPage& serviceBobbinMotorPage()
{
    static const CServiceTestPage* page =
        serviceMotoricPage("bobbinMotor", 84, "5f Motoric", 16, "Bobbin Winder", "bobbinStartStop(f, SPU)", 221);
    return *page;
}

struct CCrankSignal {
    int parameter;
    int x;
    int y;
};

constexpr CCrankSignal kCrankSignals[] = {{146, 53, 64}, {147, 53, 107}, {148, 53, 150}, {149, 266, 107}, {150, 266, 150}};

const CServiceTestPage& serviceCrankPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("crankPage", 51);
        int number = 1;
        for (const CCrankSignal& signal : kCrankSignals) {
            const std::string n = std::to_string(number++);
            p->add(1, "crankSignal" + n, "panel", signal.x, signal.y, 135, 36,
                   "model=param(" + std::to_string(signal.parameter) + ") look=crankSignal('Signal " + n + "')");
        }
        p->add(1, "crankPosition", "panel", 266, 64, 182, 36, "model=param(151) look=crankPosition");
        p->title(1, "4h Signals / Sensors");
        p->add(1, "", "panel", 191, 222, 83, 44, "look=crankSymbol");
        p->ok(1, "crankOk");
        p->esc(1, "crankEsc");
        return p;
    }();
    return *page;
}

std::vector<Segment> serviceMotorCards()
{
    return {serviceMotorTestPage().segment(), serviceTensionMotorPage().segment(), serviceBobbinMotorPage().segment(),
            serviceCrankPage().segment()};
}

const CServiceTestPages kServiceMotorPages(0, &serviceMotorCards, kServiceMotorLooks);

}  // namespace

}  // namespace UICZorva::screens
