/*
 * Records a maintenance note in a ring of parameters and restarts the stitch count. execute finds
 * the free slot, lets the user edit a parameter made for it, and sends its three changes only
 * after a confirmed text, so leaving early changes nothing.
 */
#include "ui/UICSrc/CUIActionResetServiceStitches.h"

#include <string>

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICSrc {

namespace {

// The slot's note; none for no value and for the empty text, which the shipped records hold.
const PARI::CVariant* textOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->getType() == PARI::CVariant::Empty) return nullptr;
    if (value->getType() == PARI::CVariant::String && value->getString().empty()) return nullptr;
    return value;
}

}  // namespace

std::int32_t CUIActionResetServiceStitches::findEmptySlot()
{
    for (std::int32_t slot = kFirstSlot; slot < kFirstSlot + kSlotCount; ++slot) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(slot);
        if (textOf(last.get()) == nullptr) return slot;
    }
    return -1;
}

void CUIActionResetServiceStitches::execute(float)
{
    const std::int32_t target = findEmptySlot();
    if (target < 0) {
        UICUtil::IUIWinMsgBox::execute(kNoticeBox, kRingFullText, nullptr, nullptr);
        return;
    }
    MMU::CRcPtr<PARI::CParameter> note(new PARI::CParameter(target, new PARI::CVariant("")));
    if (UICUtil::IUIWinMsgBox::execute(kEditBox, nullptr, note.get(), nullptr) != 0) return;
    const PARI::CVariant* entered = textOf(note.get());
    // textOf lets a value of another type through as set, so the type is checked before the text
    // is read.
    if (entered == nullptr || entered->getType() != PARI::CVariant::String || entered->getString().empty()) return;
    send(note);
    // The emptied slot is where findEmptySlot stops next time: a note in 478 empties 479, and the
    // next scan passes 478 and returns 479. After a note in 482, slot 478 is free again.
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(nextSlot(target), new PARI::CVariant(std::string()))));
    sendLong(kStitchCounter, 0);
}

}  // namespace UICSrc
