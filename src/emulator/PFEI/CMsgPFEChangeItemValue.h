// The request to give an emulator operating item a new value, in its internal unit. Delivered
// only to the receivers that observe its item id (the input side of that item); the handler
// gets the id and the value.
#pragma once

#include <string>

#include "emulator/PFEI/CItemReceiverTable.h"

namespace PFEI {

class CMsgPFEChangeItemValue : public TItemValueMessage<CMsgPFEChangeItemValue> {
    QEL_MESSAGE_CLASS(CMsgPFEChangeItemValue);
    using CMsgPFEChangeItemValueSender = MSGI::TMsgSender<CMsgPFEChangeItemValue>;
    class CMsgPFEChangeItemValueReceiver;

    CMsgPFEChangeItemValue() = default;
    CMsgPFEChangeItemValue(const std::string& itemId, double value) : TItemValueMessage(itemId, value) {}
};

class CMsgPFEChangeItemValue::CMsgPFEChangeItemValueReceiver : public TItemReceiver<CMsgPFEChangeItemValue> {
public:
    // The handler, with a copy of the item id.
    virtual void receive(std::string itemId, double value) = 0;

private:
    void receive(const CMsgPFEChangeItemValue& message) final { receive(message.getItemId(), message.getValue()); }
};

}  // namespace PFEI
