// The display test pages of the service test deck: "2a Display" (sub-mode 27: touch
// calibration and the choice of the display in use), "2b Display" (28: brightness), and the
// black (30) and white (29) test screens. They start no test: OK and ESC give the technician's
// confirmation; on "2b" both then clear parameter layer 2 (TEMP), which drops every TEMP value
// of the machine, not only the brightness.
//
// "Front" writes 0 and "Rear" 1 to the current display (645); "Rear" exists only on card 1 of
// the rear-display deck, shown while the rear display is attached (644 = 1).
#include "ui/UICZorva/screens/ServiceTestPage.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kDisplayTestLooks[] = {
    {"displayCalibrate",
     "s0: frame 4, fill (255,255,0), label 'Calibrate' f5 (0,0,0) at C0/C0*; "
     "s2: frame 6, fill (0,255,0), label 'Calibrate' f4 (0,0,0) at C0/C0"},
    // $1 the display's name.
    {"displayChoice",
     "s0: frame 4, fill (255,255,0), label '$1' f5 (0,0,0) at C0/C0*; "
     "s2: frame 6, fill (0,255,255) alpha 2, label '$1' f5 (0,0,0) at C0/C0*"},
    {"displayRearMissing", "s0: frame 1, label 'Rear Display not attached!' f1 (0,0,0) at C0/C0"},
    {"displayBrightnessFrame", "s0: frame 7, line (0,0,0), label 'Brightness' f2 (0,0,0) at L6/T2*"},
    {"displayBrightnessBar",
     "s0: frame 2, line (0,0,0), value f5 (0,0,0) at C0/C0*; "
     "s2: frame 2, fill (128,255,255), line (128,255,255), value f4 (0,0,0) at C0/C0"},
    // $1 the picture.
    {"displayStep",
     "s0: frame 4, fill (192,192,192), content $1 at C0/C0; s2: frame 6, fill (128,255,255), content $1 at C0/C0"},
    {"displayDefault",
     "s0: frame 4, fill (192,192,192), label 'Default' f4 (0,0,0) at C0/C0; "
     "s2: frame 6, fill (128,255,255), label 'Default' f4 (0,0,0) at C0/C0"},
    {"displayBlack", "s0: frame 2, fill (0,0,0), line (0,0,0)"},
    {"displayWhite", "s0: frame 2, fill (255,255,255), line (255,255,255)"},
};

const CServiceTestPage& serviceTouchPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("displayTouchPage", 27);
        p->title(1, "2a Display");
        p->symbol(1, "a", "AS2-A");
        p->add(1, "displayCalibrate", "button", 93, 168, 300, 46, "look=displayCalibrate click=calibrateTouch");
        p->ok(1, "displayTouchOk");
        p->esc(1, "displayTouchEsc");
        p->add(1, "displayFront", "valueButton", 93, 116, 100, 46, "model=param(645) fixed=0 look=displayChoice(Front)");
        p->add(1, "displayRearDeck", "deck", 291, 116, 100, 46, "model=param(644) look=plain");
        p->add(2, "", "panel", 0, 0, 100, 46, "look=displayRearMissing");
        p->add(2, "", "panel", 0, 0, 100, 46, "status look=plain");
        p->add(3, "displayRear", "valueButton", 0, 0, 100, 46, "model=param(645) fixed=1 look=displayChoice(Rear)");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceBrightnessPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("displayBrightnessPage", 28);
        p->title(1, "2b Display");
        p->symbol(1, "b", "AS2-B");
        p->ok(1, "displayBrightnessOk", false, "click=clearTemp");
        p->add(1, "", "panel", 6, 122, 465, 68, "status look=displayBrightnessFrame");
        p->add(2, "displayBrightnessBar", "barGraph", 5, 30, 226, 28, "model=param(75) interactive look=displayBrightnessBar");
        p->add(2, "displayDarker", "valueButton", 242, 13, 60, 46, "model=param(75) repeat=1 nowrap step=-1 look=displayStep(MINUS)");
        p->add(2, "displayBrighter", "valueButton", 308, 13, 60, 46, "model=param(75) repeat=1 nowrap look=displayStep(PLUS)");
        p->add(2, "displayDefault", "valueButton", 377, 13, 83, 46, "model=param(75) style=reset reset look=displayDefault");
        p->esc(1, "displayBrightnessEsc", false, "click=clearTemp");
        return p;
    }();
    return *page;
}

// The black and white screens: the fill and the two keys.
const CServiceTestPage* serviceScreenTestPage(const char* id, int subMode, const char* look)
{
    const std::string prefix(id);
    auto* p = new CServiceTestPage(prefix + "Page", subMode, std::string("look=") + look);
    p->ok(1, prefix + "Ok");
    p->esc(1, prefix + "Esc");
    return p;
}

std::vector<Segment> serviceDisplayTestCards()
{
    static const CServiceTestPage* black = serviceScreenTestPage("displayBlack", 30, "displayBlack");
    static const CServiceTestPage* white = serviceScreenTestPage("displayWhite", 29, "displayWhite");
    return {serviceTouchPage().segment(), serviceBrightnessPage().segment(), black->segment(), white->segment()};
}

const CServiceTestPages kServiceDisplayTestPages(4, &serviceDisplayTestCards, kDisplayTestLooks);

}  // namespace

}  // namespace UICZorva::screens
