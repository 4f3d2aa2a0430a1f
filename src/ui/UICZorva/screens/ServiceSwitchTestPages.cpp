// The switch and sensor cards of the service test deck: "3a Threader Switch" (sub-mode 42),
// "3g Bobbin Winder Switch" (45), "Presser Foot Position" (65), "3b Overlift Presser Foot
// Switch" (62) and "3i Knee Lever Poti" (61).
//
// Each page shows what the machine reports of one switch or sensor: a signal field that turns
// green while its flag is set (the position field only shows the value), the overlift page's
// key that raises and lowers the foot (54), and the knee lever's bar over 175 between the
// parameter's own limits. The overlift and knee-lever pages start their test each time they
// show; OK and ESC only send the technician's confirmation.
#include "ui/UICZorva/screens/ServiceTestPage.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kServiceSwitchLooks[] = {
    // $1 the letter, $2 the picture (at the right of the tile).
    {"switchTestSymbol", "s0: frame 2, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*, back $2 at R0/C0"},
    // $1 the left offset of the caption and the value.
    {"switchTestSignal",
     "s0: frame 7, fill (255,255,128), label 'Signal' f5 (0,0,0) at L$1/C0*, value f5 (0,0,255) at L$1/C0*; "
     "s2: frame 7, fill (0,255,0), label 'Signal' f5 (0,0,0) at L$1/C0*, value f5 (0,0,255) at L$1/C0*"},
    {"switchTestBobbin",
     "s0: frame 7, fill (255,255,128), back OFF at L6/C0*, content LOWER_BOBBIN at C0/C0; "
     "s2: frame 7, fill (0,255,0), back ON at L6/C0*, content LOWER_BOBBIN at C0/C0*"},
    {"switchTestPositionSymbol", "s0: frame 2, fill (255,255,0), back XXX at C0/C0"},
    {"switchTestPosition",
     "s0: frame 7, fill (255,255,128), label 'Signal' f5 (0,0,0) at L15/C0*, value f5 (0,0,255) at L15/C0*"},
    {"switchTestOverliftKey",
     "s0: frame 4, fill (148,148,148), back ICON_02_008_01 at C-2/C0; "
     "s2: frame 6, fill (148,148,148), back ICON_02_008_02 at C-2/C0"},
    {"switchTestLetter", "s0: frame 2, fill (255,255,0), label '$1' f5 (34,106,255) at L7/T0*"},
    {"switchTestLeverCaption", "s0: frame 1, label 'FHS' f4 (0,0,0) at C0/C0"},
    {"switchTestLeverBar",
     "s0: frame 2, line (0,0,0); s2: frame 2, fill (128,255,255), line (128,255,255), value f4 (0,0,0) at C0/C0"},
};

// The plain signal pages: a title, the letter tile, OK, the field bound to the parameter, ESC.
const CServiceTestPage* switchTestSignalPage(const std::string& id, int subMode, const char* title, const char* letter,
                                             const char* picture, int symbolX, const std::string& field)
{
    auto* p = new CServiceTestPage(id + "Page", subMode);
    p->title(1, title);
    p->add(1, "", "panel", symbolX, 48, 90, 58, std::string("look=switchTestSymbol(") + letter + ", " + picture + ")");
    p->ok(1, id + "Ok");
    p->add(1, id + "Signal", "panel", 18, 128, 441, 58, field);
    p->esc(1, id + "Esc");
    return p;
}

const CServiceTestPage& switchTestThreaderPage()
{
    static const CServiceTestPage* page = switchTestSignalPage("threader", 42, "3a Threader Switch", "a", "SENSOR_LOWER_SWIVEL",
                                                               195, "model=param(184) look=switchTestSignal(15)");
    return *page;
}

const CServiceTestPage& switchTestBobbinPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("bobbinSwitchPage", 45);
        p->title(1, "3g Bobbin Winder Switch");
        p->add(1, "", "panel", 198, 48, 90, 58, "look=switchTestSymbol(g, BOBBIN)");
        p->ok(1, "bobbinSwitchOk");
        p->add(1, "bobbinSwitchSignal", "panel", 167, 119, 144, 83, "model=param(181) look=switchTestBobbin");
        p->esc(1, "bobbinSwitchEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& switchTestPositionPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("footPositionPage", 65);
        p->title(1, "Presser Foot Position");
        p->add(1, "", "panel", 198, 48, 83, 58, "look=switchTestPositionSymbol");
        p->ok(1, "footPositionOk");
        p->add(1, "footPositionSignal", "panel", 18, 128, 441, 58, "model=param(313) look=switchTestPosition");
        p->esc(1, "footPositionEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& switchTestOverliftPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("overliftPage", 62, "look=plain show=startTest");
        p->title(1, "3b Overlift Presser Foot Switch");
        p->add(1, "", "panel", 198, 48, 90, 58, "look=switchTestSymbol(b, FOOTPRESS)");
        p->ok(1, "overliftOk");
        p->add(1, "overliftSignal", "panel", 6, 112, 465, 56, "model=param(175) look=switchTestSignal(25)");
        // Each click raises a lowered foot and lowers a raised one (wrapping past the maximum).
        p->add(1, "overliftKey", "valueButton", 307, 50, 58, 55, "model=param(54) look=switchTestOverliftKey");
        p->esc(1, "overliftEsc");
        return p;
    }();
    return *page;
}

const CServiceTestPage& switchTestKneeLeverPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("kneeLeverPage", 61, "look=plain show=startTest");
        p->add(1, "", "panel", 15, 9, 450, 35, "look=title('3i Knee Lever Poti')");
        p->add(1, "", "panel", 198, 48, 90, 58, "status look=switchTestLetter(i)");
        p->add(2, "", "panel", 16, 5, 59, 48, "look=switchTestLeverCaption");
        p->ok(1, "kneeLeverOk");
        p->esc(1, "kneeLeverEsc");
        // Not interactive: the lever's position between the parameter's own limits.
        p->add(1, "kneeLeverBar", "barGraph", 15, 138, 450, 32, "model=param(175) look=switchTestLeverBar");
        return p;
    }();
    return *page;
}

std::vector<Segment> switchTestFirstCards()
{
    return {switchTestThreaderPage().segment(), switchTestBobbinPage().segment(), switchTestPositionPage().segment()};
}
std::vector<Segment> switchTestOverliftCards() { return {switchTestOverliftPage().segment()}; }
std::vector<Segment> switchTestKneeLeverCards() { return {switchTestKneeLeverPage().segment()}; }

const CServiceTestPages kServiceSwitchPages(19, &switchTestFirstCards, kServiceSwitchLooks);
const CServiceTestPages kServiceOverliftPages(24, &switchTestOverliftCards);
const CServiceTestPages kServiceKneeLeverPages(33, &switchTestKneeLeverCards);

}  // namespace

}  // namespace UICZorva::screens
