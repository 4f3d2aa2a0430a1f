// The request to give an emulator operating item a new value, in its internal unit. Delivered
// only to the receivers that observe its item id (the input side of that item); the handler
// gets the id and the value.
#pragma once

#include <string>

#include "emulator/PFEI/CItemReceiverTable.h"
#include "serialisation/SERI/Serialize.h"

namespace PFEI {

class CMsgPFEChangeItemValue : public MSGI::TMessage<CMsgPFEChangeItemValue> {
    QEL_MESSAGE_CLASS(CMsgPFEChangeItemValue);
    using CMsgPFEChangeItemValueSender = MSGI::TMsgSender<CMsgPFEChangeItemValue>;
    class CMsgPFEChangeItemValueReceiver;

    CMsgPFEChangeItemValue() = default;
    CMsgPFEChangeItemValue(const std::string& itemId, double value) : m_itemId(itemId), m_value(value) {}

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "itemId", m_itemId);
        SERI::stream(c, "value", m_value);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    static CItemReceiverTable& itemReceivers();

private:
    std::string m_itemId;
    double m_value = 0.0;
};

class CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver : public TItemReceiver<CMsgPFEChangeItemValue> {
public:
    // The handler, with a copy of the item id.
    virtual void receive(std::string itemId, double value) = 0;

private:
    void receive(const CMsgPFEChangeItemValue& message) final { receive(message.m_itemId, message.m_value); }
};

}  // namespace PFEI
