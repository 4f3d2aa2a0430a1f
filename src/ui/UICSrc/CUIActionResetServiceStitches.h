// The action behind "Reset Service Stitches": it asks for a maintenance note in the parameter
// box (box type 5) and, when the user confirms a text that is not empty, writes it into the
// first empty slot of the ring 478..482 (SRC_MAINTENANCE1..5; a slot without a value or with
// the empty text, as the shipped records hold it, is empty), empties the slot after it (sets it
// to the empty text; 482 is followed by 478) and sets the service stitch counter 252 to 0. With no empty slot (all five
// set from elsewhere, as the ring always keeps one free) it records nothing and says so in a
// notice box (type 0). The service screens reach it through the PIN action; that PIN is a screen gate kept
// in configuration, not a protection: the PC link changes these parameters without it.
//
// Window thread (the box is modal); reference counted like every UI action.
#pragma once

#include <cstdint>

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "ui/UICI/IUIAction.h"

namespace UICSrc {

class CUIActionResetServiceStitches : public UICI::IUIAction, public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    static constexpr std::int32_t kFirstSlot = 478;
    static constexpr std::int32_t kSlotCount = 5;
    static constexpr std::int32_t kStitchCounter = 252;
    static constexpr std::int32_t kEditBox = 5;
    static constexpr std::int32_t kNoticeBox = 0;
    static constexpr const char* kRingFullText = "All five service records are set: no record was made.";

    using IUIAction::execute;
    // The value is ignored.
    void execute(float value) override;

    // The slot the next note goes to, or -1 when all five hold a value.
    static std::int32_t findEmptySlot();
    static std::int32_t nextSlot(std::int32_t slot) { return slot == kFirstSlot + kSlotCount - 1 ? kFirstSlot : slot + 1; }
};

}  // namespace UICSrc
