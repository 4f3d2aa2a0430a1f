// The display and light cards of the service test deck: the colour test picture (sub-mode 34),
// "2h Light" (31), "2j Display Switch" (166), "2i Black Light (UV)" (165) and the touch
// calibration "2a Display" (167).
//
// The light pages switch a lamp and set its brightness in the TEMP layer; their OK and ESC
// send the confirmation and then clear the TEMP layer (of every parameter), so the lamp falls
// back to its stored settings. The display switch selects the front or the rear display, the
// rear one only while one is attached (644).
//
// The calibration page starts the touch calibration a short while after each showing (a page
// left before that starts none) and shows "Calibration done" only once the calibration
// reports success; each showing begins again at "Starting Calibration...".
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICZorva/CUISubAppService.h"
#include "ui/UICZorva/screens/CUIWinService.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva::screens {

namespace {

// The brightness, key and display looks are those of the display test pages.
constexpr LookDef kServiceLightLooks[] = {
    {"lightTestPicture", "s0: frame 1, back SRC_TESTRGB at C0/C0"},
    {"lightTestLamp",
     "s0: frame 4, fill (192,192,192), back LIGHT at C0/C0; s2: frame 6, fill (128,255,255), back LIGHT at C0/C0*"},
    // $1 the text of the calibration's card.
    {"lightTestCalibration", "s0: frame 1, label '$1' f4 (0,0,0) at C0/C0"},
};

const CServiceTestPage& lightTestPicturePage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("rgbTestPage", 34, "look=lightTestPicture");
        p->ok(1, "rgbTestOk");
        p->esc(1, "rgbTestEsc");
        return p;
    }();
    return *page;
}

// "2h" and "2i": the lamp key on the on/off parameter, the brightness bar and its keys on the
// brightness parameter.
const CServiceTestPage* lightTestLampPage(const std::string& id, int subMode, const char* title, int onOff, int brightness)
{
    const std::string lamp = "model=param(" + std::to_string(onOff) + ")";
    const std::string level = "model=param(" + std::to_string(brightness) + ")";
    auto* p = new CServiceTestPage(id + "Page", subMode);
    p->add(1, "", "panel", 15, 9, 450, 35, std::string("look=title('") + title + "')");
    p->symbol(1, "h", "LIGHT");
    p->ok(1, id + "Ok", false, "click=clearTemp");
    p->add(1, id + "Lamp", "valueButton", 15, 48, 58, 58, lamp + " look=lightTestLamp");
    p->add(1, "", "panel", 8, 122, 465, 68, "status look=displayBrightnessFrame");
    p->add(2, id + "Bar", "barGraph", 5, 30, 226, 28, level + " interactive look=displayBrightnessBar");
    p->add(2, id + "Minus", "valueButton", 242, 13, 60, 46, level + " step=-1 nowrap repeat=1 look=displayStep(MINUS)");
    p->add(2, id + "Plus", "valueButton", 308, 13, 60, 46, level + " step=1 nowrap repeat=1 look=displayStep(PLUS)");
    p->add(2, id + "Default", "valueButton", 377, 13, 83, 46, level + " reset style=reset look=displayDefault");
    p->esc(1, id + "Esc", false, "click=clearTemp");
    return p;
}

const CServiceTestPage& lightTestSewingLightPage()
{
    static const CServiceTestPage* page = lightTestLampPage("sewingLight", 31, "2h Light", 322, 321);
    return *page;
}

const CServiceTestPage& lightTestBlackLightPage()
{
    static const CServiceTestPage* page = lightTestLampPage("blackLight", 165, "2i Black Light (UV)", 686, 685);
    return *page;
}

// The rear key lies on card 1 of a deck over 644, which the deck does not own.
const CServiceTestPage& lightTestDisplaySwitchPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("displaySwitchPage", 166);
        p->title(1, "2j Display Switch");
        p->add(1, "displaySwitchFront", "valueButton", 125, 100, 90, 60, "model=param(645) fixed=0 look=displayChoice(Front)");
        p->add(1, "displaySwitchRearDeck", "deck", 256, 100, 90, 60, "model=param(644) keepRange look=plain");
        p->add(2, "displaySwitchNoRear", "panel", 0, 0, 90, 60, "look=displayRearMissing");
        p->add(2, "displaySwitchRearCard", "panel", 0, 0, 90, 60, "status look=plain");
        p->add(3, "displaySwitchRear", "valueButton", 0, 0, 90, 60, "model=param(645) fixed=1 look=displayChoice(Rear)");
        p->ok(1, "displaySwitchOk");
        p->esc(1, "displaySwitchEsc");
        return p;
    }();
    return *page;
}

// The deck follows the calibration's success model (0 from each showing and each start, 1
// after a success); the page's timer starts the calibration 100 ms after it shows and stops
// when it hides.
const CServiceTestPage& lightTestCalibrationPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("touchCalibrationPage", 167,
                                       "look=plain show=select(touchCalibrated, 0) show=timed(100, 0, calibrateTouch) "
                                       "hide=stopTimed");
        p->title(1, "2a Display");
        p->symbol(1, "a", "AS2-A");
        p->ok(1, "touchCalibrationOk");
        p->esc(1, "touchCalibrationEsc");
        p->add(1, "touchCalibrationDeck", "deck", 80, 122, 329, 73, "model=touchCalibrated keepRange look=plain");
        p->add(2, "", "panel", 0, 0, 329, 73, "look=lightTestCalibration('Starting Calibration...')");
        p->add(2, "", "panel", 0, 0, 329, 73, "look=lightTestCalibration('Calibration done')");
        return p;
    }();
    return *page;
}

UIF::CUIFPresentationModel* makeTouchCalibrated(CBuildContext& context, const CRef&)
{
    auto* window = dynamic_cast<CUIWinService*>(context.getAdapter());
    CUISubAppService* app = window ? window->getSubApp() : nullptr;
    CUIActionCalibrateTouch* calibration = app ? app->getCalibrateTouchAction() : nullptr;
    if (!calibration) context.fail("the window has no touch calibration");
    return calibration ? calibration->getSuccessModel() : nullptr;
}

const CModelWord kServiceLightModels[] = {
    {"touchCalibrated", "", true, &makeTouchCalibrated},
};

std::vector<Segment> lightTestFirstCards() { return {lightTestPicturePage().segment(), lightTestSewingLightPage().segment()}; }
std::vector<Segment> lightTestSwitchCards()
{
    return {lightTestDisplaySwitchPage().segment(), lightTestBlackLightPage().segment()};
}
std::vector<Segment> lightTestCalibrationCards() { return {lightTestCalibrationPage().segment()}; }

const CServiceTestPages kServiceLightPages(22, &lightTestFirstCards, kServiceLightLooks, kServiceLightModels);
const CServiceTestPages kServiceDisplaySwitchPages(31, &lightTestSwitchCards);
const CServiceTestPages kServiceCalibrationPages(36, &lightTestCalibrationCards);

}  // namespace

}  // namespace UICZorva::screens
