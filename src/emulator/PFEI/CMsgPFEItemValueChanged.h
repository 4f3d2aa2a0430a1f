// The report of a new value of an emulator operating item, in the item's internal unit (the
// display factor is not applied), with the millisecond tick count taken when the message was
// made (not stored). Delivered only to the receivers that observe its item id.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/PFEI/CItemReceiverTable.h"
#include "serialisation/SERI/Serialize.h"

namespace PFEI {

class CMsgPFEItemValueChanged : public MSGI::TMessage<CMsgPFEItemValueChanged> {
    QEL_MESSAGE_CLASS(CMsgPFEItemValueChanged);
    using CMsgPFEItemValueChangedSender = MSGI::TMsgSender<CMsgPFEItemValueChanged>;
    // Override receive(const CMsgPFEItemValueChanged&); observeItem chooses the ids.
    using CMsgPFEItemValueChangedReceiver = TItemReceiver<CMsgPFEItemValueChanged>;

    CMsgPFEItemValueChanged() = default;
    CMsgPFEItemValueChanged(const std::string& itemId, double value) : m_itemId(itemId), m_value(value) {}

    const std::string& getItemId() const { return m_itemId; }
    std::uint32_t getTimestamp() const { return m_timestamp; }
    double getValue() const { return m_value; }

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "itemId", m_itemId);
        SERI::stream(c, "value", m_value);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    static CItemReceiverTable& itemReceivers();

private:
    std::string m_itemId;
    std::uint32_t m_timestamp = tickCount();
    double m_value = 0.0;
};

}  // namespace PFEI
