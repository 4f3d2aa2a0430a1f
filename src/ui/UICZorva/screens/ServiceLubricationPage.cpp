// The lubrication and service check card of the service test deck (card 18, sub-mode 24): a
// deck of two cards, "1f) Lubricate Service" with the stitch counters since the last
// lubrication (490) and the last service (491), and "1f) Service Check" with the five service
// records (478 to 482), between which the page buttons move.
//
// "Reset Lubricate Stitches" asks "Reset Lubricate Stitches?": OK sets 254 to 0 and then shows
// the button again, ESC only shows it again. "Reset Service Stitches" asks for the four-digit
// service PIN (an access-code setting) and then for the service text, which goes into the
// first free record; the record after it is cleared and the service counter (252) set to 0.
// Each showing of the page opens both decks on their first card.
//
// Words of this card:
//   actions  resetServiceStitches ask for the service text and record it
#include "ui/UICZorva/screens/ServiceTestPage.h"

#include <string>

#include "ui/UICSrc/CUIActionResetServiceStitches.h"

namespace UICZorva::screens {

namespace {

constexpr LookDef kServiceLubricationLooks[] = {
    // $1 the caption.
    {"lubricationResetKey",
     "s0: frame 4, fill (255,255,0), label '$1' f4 (0,0,0) at C0/C0; s2: frame 6, fill (128,255,255), label '$1' f4 (0,0,0) at C0/C0"},
    {"lubricationQuestion", "s0: frame 2, fill (221,221,221), label 'Reset Lubricate Stitches?' f5 (0,0,0) at L5/C0*"},
    {"lubricationSteadyOk", "s0: frame 4, back OK at C0/C0; s2: frame 6, fill (0,255,255), back OK at C0/C0"},
};

UIF::IUIFActionCB* makeLubricationRecord(CBuildContext&, const CRef&)
{
    return new UICSrc::CUIActionResetServiceStitches;
}

constexpr CActionWord kServiceLubricationActions[] = {
    {"resetServiceStitches", "", &makeLubricationRecord},
};

const CServiceTestPage& serviceLubricationPage()
{
    static const CServiceTestPage* page = [] {
        auto* p = new CServiceTestPage("lubricationPage", 24);
        p->add(1, "lubricationOk", "button", 402, 222, 60, 44, "look=ok click=confirmOk");
        p->add(1, "lubricationDeck", "deck", 0, 0, 480, 226, "look=plain show=card(lubricationDeck, 0)");
        p->add(2, "", "panel", 0, 0, 480, 226, "status look=plain");
        p->title(3, "1f) Lubricate Service");
        p->add(3, "lubricationCounter", "panel", 6, 49, 467, 28, "model=param(490) look=readoutRow('Stitches since last Lubrication:')");
        p->add(3, "serviceCounter", "panel", 6, 137, 467, 28, "model=param(491) look=readoutRow('Stitches since last Service:')");
        p->add(3, "lubricationResetDeck", "deck", 6, 80, 467, 45, "look=plain show=card(lubricationResetDeck, 0)");
        p->add(4, "", "panel", 0, 0, 467, 45, "status look=plain");
        p->add(5, "lubricationReset", "button", 0, 0, 467, 45,
               "look=lubricationResetKey('Reset Lubricate Stitches')");
        p->add(4, "", "panel", 0, 0, 467, 45, "status look=lubricationQuestion");
        p->add(5, "lubricationResetEsc", "button", 404, 2, 60, 41, "look=back");
        p->add(5, "lubricationResetOk", "button", 327, 2, 60, 41,
               "look=lubricationSteadyOk click=select(param(254), 0)");
        p->add(3, "serviceReset", "button", 6, 168, 467, 45,
               "look=lubricationResetKey('Reset Service Stitches') click=pin(short, resetServiceStitches)");
        p->add(2, "", "panel", 0, 0, 480, 226, "status look=plain");
        p->title(3, "1f) Service Check");
        for (int slot = 0; slot < 5; ++slot) {
            p->add(3, "serviceRecord" + std::to_string(slot + 1), "panel", 6, 39 + 36 * slot, 467, 34,
                   "model=param(" + std::to_string(478 + slot) + ") look=readoutRow('Serviced by ... on:')");
        }
        p->add(1, "lubricationPrevious", "button", 162, 222, 60, 44, "look=previousPage repeat=1");
        p->add(1, "lubricationNext", "button", 252, 222, 60, 44, "look=nextPage repeat=1");
        return p;
    }();
    return *page;
}

std::vector<Segment> serviceLubricationCards() { return {serviceLubricationPage().segment()}; }

}  // namespace

const CServiceTestPages kServiceLubricationPages(18, &serviceLubricationCards, kServiceLubricationLooks, {},
                                                 kServiceLubricationActions);

}  // namespace UICZorva::screens
