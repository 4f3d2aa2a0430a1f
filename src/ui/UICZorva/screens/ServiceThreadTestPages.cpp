// The sensor test cards for the upper thread and the stitch regulator's optical sensors (cards
// 12 and 13 of the service test deck): "3f Upper Thread" (sub-mode 48) and "4g KMT Sensor" (49).
//
// "3f" starts its test when it shows and lights its lamp while parameter 142 is set. "4g" shows
// one sensor's position and direction, or both sensors' distances from the origin, on the card
// its tab selects (the sensor deck keeps its card while the page is away); its letter starts
// the test and then asks for each next step, never for a stop; the state line follows the
// test state.
//
// Words of these cards:
//   models   kmtDirection(i) the direction dial of sensor 0 (left) or 1 (right);
//            distance(i, i) a new model of the distance of the two parameters' position
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <string>

#include "ui/UICSrc/CUICSrcModelDistance.h"
#include "ui/UICSrc/CUICSrcModelKMTDirection.h"
#include "ui/UICSrc/CUICSrcWinService.h"
#include "ui/UICZorva/screens/ScreenBuilder.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICZorva::screens {

namespace {

using UIF::CUIFPresentationModel;

constexpr LookDef kServiceThreadLooks[] = {
    {"upperThreadLamp",
     "s0: frame 7, fill (255,255,128), label 'Upper Thread Detection' f5 (0,0,0) at C0/C0*, content OFF at L6/C0*; "
     "s2: frame 7, fill (0,255,0), label 'Upper Thread Detection' f4 (0,0,0) at C0/C0, content ON at L6/C0*"},
    // $1 the caption.
    {"kmtCoordinate", "s0: frame 2, fill (255,255,128), label '$1' f2 (0,0,0) at L6/C0*, value f2 (0,0,255) at R6/C0"},
    {"kmtDistance", "s0: frame 2, fill (255,255,128), label '$1' f1 (0,0,0) at L6/C0*, value f2 (0,0,255) at R6/C0"},
    {"kmtDial", "s0: frame 2, fill (255,255,128)"},
    {"kmtTab",
     "s0: frame 4, label '$1' f2 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0; "
     "s2: frame 6, fill (0,255,255), label '$1' f2 (0,0,0) at C0/C0, value f4 (0,0,0) at C0/C0"},
};


CUIFPresentationModel* makeKmtDirection(CBuildContext& context, const CRef& ref)
{
    UICSrc::CUICSrcWinService* window = requiredServiceWindow(context);
    return window ? window->getModelKMTDirection(ref.args[0].toInt()) : nullptr;
}

CUIFPresentationModel* makeKmtDistance(CBuildContext&, const CRef& ref)
{
    return new UICSrc::CUICSrcModelDistance(ref.args[0].toInt(), ref.args[1].toInt());
}

constexpr std::int32_t kKmtDirectionReads[] = {UICSrc::CUICSrcModelKMTDirection::kFirstSensorParameter,
                                              UICSrc::CUICSrcModelKMTDirection::kSecondSensorParameter};

constexpr CModelWord kServiceThreadModels[] = {
    {"kmtDirection", "i", true, &makeKmtDirection, nullptr, kKmtDirectionReads},
    {"distance", "pp", true, &makeKmtDistance},
};

const CServiceTestPage& serviceUpperThreadPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("upperThreadPage", 48, "look=plain show=startTest");
        p->title(1, "3f Upper Thread");
        p->symbol(1, "f", "AS4-H");
        p->ok(1, "upperThreadOk");
        p->add(1, "upperThreadLamp", "panel", 18, 128, 441, 58, "model=param(142) look=upperThreadLamp");
        p->esc(1, "upperThreadEsc");
        return p;
    }();
    return *page;
}

// The cards of one sensor: its coordinates and its dial (left of the coordinates for the right
// sensor's card, as the dial is made last there).
void addKmtSensorCard(CServiceTestPage& p, int x, int y, int sensor)
{
    p.add(2, "", "panel", 0, 0, 450, 64, "status look=plain");
    const std::string dial = "model=kmtDirection(" + std::to_string(sensor) + ") look=kmtDial";
    if (sensor == 0) p.add(3, "kmtDial0", "panel", 318, 1, 60, 60, dial);
    p.add(3, "kmtX" + std::to_string(sensor), "panel", 3, 12, 127, 40, "model=param(" + std::to_string(x) + ") look=kmtCoordinate('X-Pos:')");
    p.add(3, "kmtY" + std::to_string(sensor), "panel", 162, 12, 127, 40, "model=param(" + std::to_string(y) + ") look=kmtCoordinate('Y-Pos:')");
    if (sensor != 0) p.add(3, "kmtDial1", "panel", 318, 1, 60, 60, dial);
}

const CServiceTestPage& serviceKmtSensorPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("kmtSensorPage", 49);
        p->add(1, "kmtSensorDeck", "deck", 16, 154, 450, 64, "look=outline");
        addKmtSensorCard(*p, 245, 246, 0);
        p->add(2, "", "panel", 0, 0, 450, 64, "status look=plain");
        p->add(3, "kmtDistanceLeft", "panel", 3, 12, 212, 40, "model=distance(245, 246) look=kmtDistance('Distance left Sensor:')");
        p->add(3, "kmtDistanceRight", "panel", 234, 12, 212, 40,
               "model=distance(678, 679) look=kmtDistance('Distance right Sensor:')");
        addKmtSensorCard(*p, 678, 679, 1);
        p->title(1, "4g KMT Sensor");
        p->ok(1, "kmtSensorOk");
        p->add(1, "kmtStartStep", "valueButton", 198, 48, 90, 58, "model=startStep look=signalStartStop(g, SRC_4T)");
        p->stateDeck(1, "kmtStateDeck", 0, 220, 327, 46, "centredValue");
        p->stateCard(2, 327, 46);
        p->stateCard(2, 327, 46, "serviceStateText('Move fabric', 0, 0, 0)");
        p->stateCard(2, 327, 46, "serviceStateText('Move fabric', 0, 0, 0)");
        p->stateCard(2, 327, 46, "serviceStateText('Test successful', 0, 128, 0)");
        p->stateCard(2, 327, 46, "serviceStateText('Test failed!', 255, 0, 0)");
        p->esc(1, "kmtSensorEsc");
        // The tabs write their entry number into the sensor deck's page model.
        p->add(1, "kmtTabs", "list", 19, 113, 444, 40, "model=deck(kmtSensorDeck) look=plain");
        p->add(2, "kmtTabLeft", "button", 0, 0, 127, 40, "look=kmtTab('Sensor left')");
        p->add(2, "kmtTabBoth", "button", 158, 0, 127, 40, "look=kmtTab('left and right')");
        p->add(2, "kmtTabRight", "button", 315, 0, 127, 40, "look=kmtTab('Sensor right')");
        return p;
    }();
    return *page;
}

std::vector<Segment> serviceThreadCards()
{
    return {serviceUpperThreadPage().segment(), serviceKmtSensorPage().segment()};
}

}  // namespace

const CServiceTestPages kServiceThreadPages(12, &serviceThreadCards, kServiceThreadLooks, kServiceThreadModels);

}  // namespace UICZorva::screens
