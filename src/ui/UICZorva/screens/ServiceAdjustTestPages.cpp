// The adjustment cards of the service test deck (cards 14 to 17): "6e Test Thread Cutter"
// (sub-mode 87), "6j Adjust Thread Tension" (105), "4m KMT Interface" (57) and "6g Reset All
// Settings" (102).
//
// "6e" starts and stops its test with the letter; its bottom line follows the test state, and
// its OK key shows only when the test is done, ESC only while none runs. "6j" does the same for
// the tension adjustment: OK confirms, marks the steps done (429 := 1) and saves the settings,
// in that order; ESC confirms the cancel and clears the TEMP layer of every parameter (also
// changes made elsewhere that are not saved yet). "4m" lights a lamp per installed sensor
// (681, 682). "6g" asks twice: OK turns to "Do you really want to reset?", whose OK resets the
// parameters of scope 12 to their factory values (the sewing side is told to reset its stitch
// settings too) and then sends the cancel confirmation, as ESC does; the script of the
// sub-mode takes either confirmation as the end of the page. Showing the page asks again.
//
// Words of these cards (changeParam and applyAndSave are the template's):
//   actions  resetFactory reset scope 12 to the factory values
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <string>

#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICUtil/CUIActionParamSettings.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"

namespace UICZorva::screens {

namespace {

using UIF::IUIFActionCB;

constexpr LookDef kServiceAdjustLooks[] = {
    {"cutterReadout", "s0: frame 2, fill (255,255,128), label '$1' f4 (0,0,0) at L3/C0*, value f4 (0,0,255) at R4/C0*"},
    // A line of the bottom deck: $1 the text, $2 the font, $3 to $5 the colour.
    {"cutterStateText", "s0: frame 1, label '$1' f$2 ($3,$4,$5) at L20/C0*"},
    {"cutterMessage", "s0: frame 1, fill (255,255,128), value f5 (0,0,0) at C0/C0*"},
    {"cutterStartStop",
     "s0: frame 4, fill (255,255,0), label 'e' f5 (34,106,255) at L7/T0*, back AS4-J at C0/C0; "
     "s2: frame 6, fill (0,255,255) alpha 2, label 'e' f5 (34,106,255) at L7/T0*, back AS4-J at C0/C0; "
     "s4: frame 4, label 'e' f4 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
    // $1 the caption.
    {"adjustTensionSteps", "s0: frame 1, label '$1' f4 (0,0,0) at L0/C0*, value f4 (0,0,255) at L25/C0*"},
    {"kmtInstalledLamp",
     "s0: frame 7, fill (255,255,128), label '$1' f2 (0,0,0) at C0/C0*, content OFF at L6/C0*; "
     "s2: frame 7, fill (0,255,0), label '$1' f2 (0,0,0) at C0/C0*, content ON at L6/C0*"},
    {"kmtInterfaceSymbol",
     "s0: frame 2, fill (255,255,0), label 'm' f5 (34,106,255) at L7/T0*, back AS3U at C0/C0; "
     "s4: frame 4, label 'm' f4 (0,0,0) at C0/C0"},
    {"resetInstruction", "s0: frame 7, fill (255,255,128), label \"To Reset Sewing Settings Press 'OK'\" f5 (0,0,0) at C0/C0*"},
    {"resetQuestion", "s0: frame 1, label 'Do you really want to reset?' f5 (0,0,0) at L10/C0*"},
};


IUIFActionCB* makeAdjustResetFactory(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? window->getActionParamResetAllToFactory() : nullptr;
}

constexpr CActionWord kServiceAdjustActions[] = {
    {"resetFactory", "", &makeAdjustResetFactory},
};

// The bottom deck of "6e": a line per test state, with the keys that state offers.
struct CCutterState {
    const char* text;
    int font;
    const char* colour;
    bool esc;
    bool ok;
};

constexpr CCutterState kServiceCutterStates[] = {
    {"Press a Handle Button or Footpedal", 4, "0, 0, 0", true, false},
    {"Running...", 5, "0, 0, 0", false, false},
    {"Running...", 5, "0, 0, 0", false, false},
    {"Test done", 5, "0, 128, 0", true, true},
    {"Test failed!", 5, "255, 0, 0", true, false},
};

const CServiceTestPage& serviceCutterPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("cutterPage", 87);
        p->title(1, "6e Test Thread Cutter");
        p->add(1, "cutterPosition", "panel", 17, 173, 210, 35, "model=param(151) look=cutterReadout('Position:')");
        p->add(1, "cutterTension", "panel", 249, 173, 210, 35, "model=param(300) look=cutterReadout('Thread tension:')");
        p->stateDeck(1, "cutterStateDeck", 0, 222, 480, 46);
        int state = 0;
        for (const CCutterState& line : kServiceCutterStates) {
            const std::string n = std::to_string(state++);
            p->stateCard(2, 480, 46,
                         std::string("cutterStateText('") + line.text + "', " + std::to_string(line.font) + ", " + line.colour + ")");
            if (line.esc)
                p->add(3, "cutterEsc" + n, "button", 402, 0, 60, 44, "model=cancelVisible look=serviceEscText click=confirmCancel");
            if (line.ok)
                p->add(3, "cutterOk" + n, "button", 335, 0, 60, 44, "model=okVisible look=serviceOkText click=confirmOk");
        }
        p->add(1, "cutterMessage", "panel", 18, 111, 441, 58, "model=param(234) look=cutterMessage");
        p->add(1, "cutterStartStop", "valueButton", 198, 48, 90, 58, "model=startStop look=cutterStartStop");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceTensionAdjustPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("tensionAdjustPage", 105);
        p->add(1, "", "panel", 0, 0, 480, 272, "status look=greyBackground");
        p->title(2, "6j Adjust Thread Tension");
        p->add(2, "tensionAdjustOk", "button", 335, 222, 60, 44,
               "model=okVisible look=serviceOkText click=confirmOk click=changeParam(429, 1) click=applyAndSave");
        p->add(2, "tensionAdjustEsc", "button", 402, 222, 60, 44,
               "model=cancelVisible look=serviceEscText click=confirmCancel click=clearTemp");
        p->add(2, "tensionAdjustStartStop", "valueButton", 198, 48, 90, 58,
               "model=startStop look=motorStartStop(j, THREADTENSIONOFFSET)");
        p->status(2, "tensionAdjustStatus", 0, 221);
        p->add(2, "tensionLower", "panel", 15, 118, 460, 43, "model=param(427) look=adjustTensionSteps('Steps Lower Tension:')");
        p->add(2, "tensionHigher", "panel", 15, 165, 460, 43, "model=param(428) look=adjustTensionSteps('Steps Higher Tension:')");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceKmtInterfacePage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("kmtInterfacePage", 57);
        p->add(1, "kmtInstalledLeft", "panel", 18, 134, 212, 58, "model=param(681) look=kmtInstalledLamp('left KMT')");
        p->add(1, "", "panel", 198, 48, 90, 58, "look=kmtInterfaceSymbol");
        p->title(1, "4m KMT Interface");
        p->ok(1, "kmtInterfaceOk");
        p->add(1, "kmtInstalledRight", "panel", 247, 134, 212, 58, "model=param(682) look=kmtInstalledLamp('right KMT')");
        p->esc(1, "kmtInterfaceEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceResetPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("resetPage", 102);
        p->add(1, "resetEsc", "button", 402, 222, 60, 44, "look=back click=confirmCancel");
        p->symbol(1, "g", "QEL_RESET_SETTINGS", 90, 198, 52);
        p->add(1, "", "panel", 18, 129, 441, 58, "look=resetInstruction");
        p->add(1, "resetDeck", "deck", 0, 222, 398, 44, "look=plain show=card(resetDeck, 0)");
        p->add(2, "", "panel", 0, 0, 398, 44, "status look=plain");
        p->add(3, "resetAsk", "button", 335, 0, 60, 44, "look=ok");
        p->add(2, "", "panel", 0, 0, 398, 44, "status look=resetQuestion");
        p->add(3, "resetConfirm", "button", 332, 2, 60, 41, "look=ok click=resetFactory click=confirmCancel");
        p->title(1, "6g Reset All Settings");
        return p;
    }();
    return *page;
}

std::vector<Segment> serviceAdjustCards()
{
    return {serviceCutterPage().segment(), serviceTensionAdjustPage().segment(), serviceKmtInterfacePage().segment(),
            serviceResetPage().segment()};
}

}  // namespace

const CServiceTestPages kServiceAdjustPages(14, &serviceAdjustCards, kServiceAdjustLooks, {}, kServiceAdjustActions);

}  // namespace UICZorva::screens
