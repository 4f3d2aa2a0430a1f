// The thread-tension cards of the service test deck: "6r Difference Weight Measurement"
// (sub-mode 111) and "6s CalibrateThread Tension" (110). Each showing starts the page's script
// from the standard service scripts (ServicePageScript.h: not while a run of it still goes);
// the script, and on "6s" the tension calibration it starts, report through the parameters
// the page shows.
//
// "6r" shows the verdict SRC_VALUE (175) by card value: 0 too high, 1 OK, 2 too low,
// 3 interrupted, any other value no card. "6s" shows the state SRC_VALUE_LONG (506) by card
// value: 0 the measured tension while measuring, 1 successful, 2 interrupted, 3 control
// timeout, 4 and any other value the sensor's timeout. Neither deck changes the range of the
// shared parameter it shows. On "6s" OK is there only when the test is done and ESC not while
// it runs: OK confirms, marks the tension steps done (429 = 1), then applies and saves the
// parameters; ESC confirms the cancel and clears the TEMP layer (every TEMP value), dropping
// the new calibration values.
//
// Words over the test loop's:
//   models   ttaPlot the thread-tension calibration plot
//   actions  pageScript(s) run the script at that path (CServicePageScript); changeParam(i, f)
//            request the parameter's value; applyAndSave apply and save the parameters
#include "ui/UICZorva/screens/ServicePageScript.h"
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include "ui/UICSrc/CUICSrcModelTTACalibration.h"
#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;
using UIF::IUIFActionCB;

constexpr LookDef kServiceTensionLooks[] = {
    {"tensionBackground", "s0: frame 2, fill (171,171,171), line (0,0,0), value f4 (0,0,0) at C0/C0"},
    // $1 the caption. The count stands at the readout's right edge, clear of the grams that
    // "6s" shows beside it; the wider captions leave it the room of four digits.
    {"tensionSteps", "s0: frame 1, label '$1' f4 (0,0,0) at L0/C0*, value f4 (0,0,255) at R2/C0*"},
    {"tensionGrams", "s0: frame 1, label 'Thread tension [gr]:' f4 (0,0,0) at L15/C0*, value f5 (0,0,0) at C0/C0*"},
    // $1 the letter, $2 and $3 the pictures of the idle and the running state.
    {"tensionSymbol",
     "s0: frame 4, fill (255,255,0), label '$1' f5 (34,106,255) at L12/T0*, back $2 at C0/C0; "
     "s2: frame 6, fill (0,255,255) alpha 2, label '$1' f5 (34,106,255) at L12/T0*, back $3 at C0/C0"},
    {"tensionResultDeck", "s0: frame 2, value f4 (0,0,0) at C0/C0"},
    // $1 to $3 the fill, $4 the verdict, $5 its picture.
    {"tensionResult",
     "s0: frame 7, fill ($1,$2,$3), line (128,128,128), label '$4' f5 (0,0,0) at C0/C0*, content $5 at L10/C0*; "
     "s2: frame 7, fill (255,255,128), label '$4' f5 (0,0,0) at C0/C0*, content OFF at L10/C0*"},
    {"tensionPlot", "s0: frame 2, fill (192,192,192), line (128,128,128)"},
    {"tensionStateDeck", "s0: frame 1, value f4 (0,0,0) at C0/C0"},
    // $1 the message, $2 to $4 its colour; the interrupt's message keeps no side of its place.
    {"tensionMessage", "s0: frame 1, label '$1' f4 ($2,$3,$4) at C0/C0*"},
    {"tensionInterrupted", "s0: frame 1, label 'User Interrupt!' f4 (255,0,0) at C0/C0"},
    {"tensionBurnIn", "s0: frame 1, label 'Burn in:' f4 (0,0,0) at L0/C0*, value f5 (0,0,0) at C0/C0*"},
    // The grams begin a gap after the step count beside them, so that the two read apart.
    {"tensionMeasured", "s0: frame 2, label '[gr]' f0 (0,0,0) at R0/C0*, value f4 (0,0,0) at L3/C0*"},
};

constexpr const char* kServiceDifferenceScript = "servicescriptsstandard.zip|DifferenceWeightMeasurementTest.xml";
constexpr const char* kServiceCalibrationScript = "servicescriptsstandard.zip|CalibrateThreadTensionTest.xml";

// The background over 429 with the page's title, OK, ESC, symbol tile and the three step
// readouts (higher, lower, highest: their captions and width differ between the pages).
struct CTensionFrame {
    const char* prefix;
    const char* title;
    const char* okAttrs;
    const char* escAttrs;
    const char* symbolLook;
    const char* captions[3];
    int stepsWidth;
};

void tensionFrame(CServiceTestPage& p, const CTensionFrame& f)
{
    const std::string prefix = f.prefix;
    p.add(1, prefix + "Background", "panel", 0, 0, 480, 272, "status model=param(429) look=tensionBackground");
    p.add(2, "", "panel", 15, 9, 450, 35, std::string("look=title('") + f.title + "')");
    p.add(2, prefix + "Ok", "button", 335, 228, 60, 41, f.okAttrs);
    p.add(2, prefix + "Esc", "button", 405, 228, 60, 41, f.escAttrs);
    p.add(2, prefix + "Symbol", "panel", 15, 49, 90, 58, std::string("model=startStop look=") + f.symbolLook);
    constexpr int kSteps[3][2] = {{428, 173}, {427, 143}, {631, 203}};
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(kSteps[i][0]);
        p.add(2, prefix + "Steps" + id, "panel", 15, kSteps[i][1], f.stepsWidth, 30,
              "model=param(" + id + ") look=tensionSteps('" + f.captions[i] + "')");
    }
}

const CServiceTestPage& serviceDifferencePage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("tensionDifferencePage", 111,
                                       std::string("look=plain show=pageScript('") + kServiceDifferenceScript + "')");
        tensionFrame(*p, {"tensionDifference",
                          "6r Difference Weight Measurement",
                          "look=ok click=confirmOk",
                          "look=back click=confirmCancel",
                          "tensionSymbol(s, DIFFERENCEWEIGHTMEASUREMENTTEST, THREADTENSIONCALIBRATIONTEST)",
                          {"Steps Higher Tension:", "Steps Lower Tension:", "Steps Highest Tension:"},
                          170});
        p->add(2, "tensionDifference649", "panel", 0, 232, 300, 40, "model=param(649) look=tensionGrams");
        p->add(2, "tensionResultDeck", "deck", 190, 52, 270, 170, "status model=param(175) mode=1 keepRange look=tensionResultDeck");
        p->add(3, "", "panel", 0, 0, 270, 170, "card=0 look=tensionResult(255, 128, 128, 'Weight is too high!', OFF)");
        p->add(3, "", "panel", 0, 0, 270, 170, "card=1 look=tensionResult(0, 255, 0, 'Difference is OK', ON)");
        p->add(3, "", "panel", 0, 0, 270, 170, "card=2 look=tensionResult(255, 128, 128, 'Weight is too low!', OFF)");
        p->add(3, "", "panel", 0, 0, 270, 170, "card=3 look=tensionResult(255, 128, 128, 'User interrupt!', OFF)");
        return p;
    }();
    return *page;
}

const CServiceTestPage& serviceCalibrationPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("tensionCalibrationPage", 110,
                                       std::string("look=plain show=pageScript('") + kServiceCalibrationScript + "')");
        tensionFrame(*p, {"tensionCalibration",
                          "6s CalibrateThread Tension",
                          "model=okVisible look=serviceOkText click=confirmOk click=changeParam(429, 1) click=applyAndSave",
                          "model=cancelVisible look=serviceEscText click=confirmCancel click=clearTemp",
                          "tensionSymbol(s, THREADTENSIONCALIBRATIONTEST, THREADTENSIONCALIBRATIONTEST)",
                          {"Higher Tension:", "Lower Tension:", "Highest Tension:"},
                          130});
        p->add(2, "tensionPlot", "panel", 198, 52, 267, 170, "model=ttaPlot look=tensionPlot");
        // By card value, the last card for any value without one (7 included).
        p->add(2, "tensionStateDeck", "deck", 0, 232, 300, 40, "status model=param(506) mode=2 keepRange look=tensionStateDeck");
        p->add(3, "tensionMeasuring", "panel", 0, 0, 300, 40, "card=0 model=param(671) look=tensionGrams");
        p->add(3, "", "panel", 0, 0, 300, 40, "card=1 look=tensionMessage('Successful!', 0, 128, 0)");
        p->add(3, "", "panel", 0, 0, 300, 40, "card=2 look=tensionInterrupted");
        p->add(3, "", "panel", 0, 0, 300, 40,
               "card=3 look=tensionMessage('Control Timeout! Please check: thread tension disc and compressing spring', 255, 0, 0)");
        p->add(3, "", "panel", 0, 0, 300, 40, "card=4 look=tensionMessage('Communication timeout to sensor!', 255, 0, 0)");
        p->add(2, "tensionBurnIn", "panel", 15, 108, 170, 30, "model=param(175) look=tensionBurnIn");
        p->add(2, "tensionMeasured673", "panel", 145, 143, 52, 30, "model=param(673) look=tensionMeasured");
        p->add(2, "tensionMeasured674", "panel", 145, 173, 52, 30, "model=param(674) look=tensionMeasured");
        p->add(2, "tensionMeasured675", "panel", 145, 203, 52, 30, "model=param(675) look=tensionMeasured");
        return p;
    }();
    return *page;
}


CUIFPresentationModel* makeTtaPlot(CBuildContext& context, const CRef&)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    CUIFPresentationModel* model = window ? window->getModelTTACalibration() : nullptr;
    if (window && !model) context.fail("the window has no thread-tension calibration plot");
    return model;
}

IUIFActionCB* makePageScript(CBuildContext&, const CRef& ref) { return new CServicePageScript(ref.args[0].text.c_str()); }

std::vector<Segment> serviceTensionCards() { return {serviceDifferencePage().segment(), serviceCalibrationPage().segment()}; }

constexpr std::int32_t kTtaPlotReads[] = {UICSrc::CUICSrcModelTTACalibration::kFactoryCurve, UICSrc::CUICSrcModelTTACalibration::kServiceCurve,
                                         UICSrc::CUICSrcModelTTACalibration::kThreadTension};
constexpr CModelWord kServiceTensionModels[] = {{"ttaPlot", "", true, &makeTtaPlot, nullptr, kTtaPlotReads}};
constexpr CActionWord kServiceTensionActions[] = {
    {"pageScript", "s", &makePageScript},
};

const CServiceTestPages kServiceTensionPages(34, &serviceTensionCards, kServiceTensionLooks, kServiceTensionModels,
                                             kServiceTensionActions);

}  // namespace

}  // namespace UICZorva::screens
