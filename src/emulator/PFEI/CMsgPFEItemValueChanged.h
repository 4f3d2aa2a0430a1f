// The report of a new value of an emulator operating item, in the item's internal unit (the
// display factor is not applied), with the millisecond tick count taken when the message was
// made (not stored). Delivered only to the receivers that observe its item id.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CItemReceiverTable.h"

namespace PFEI {

class CMsgPFEItemValueChanged : public TItemValueMessage<CMsgPFEItemValueChanged> {
    QEL_MESSAGE_CLASS(CMsgPFEItemValueChanged);
    using CMsgPFEItemValueChangedSender = MSGI::TMsgSender<CMsgPFEItemValueChanged>;
    // Override receive(const CMsgPFEItemValueChanged&); observeItem chooses the ids.
    using CMsgPFEItemValueChangedReceiver = TItemReceiver<CMsgPFEItemValueChanged>;

    CMsgPFEItemValueChanged() = default;
    CMsgPFEItemValueChanged(const std::string& itemId, double value) : TItemValueMessage(itemId, value) {}

    std::uint32_t getTimestamp() const { return m_timestamp; }

private:
    std::uint32_t m_timestamp = tickCount();
};

}  // namespace PFEI
