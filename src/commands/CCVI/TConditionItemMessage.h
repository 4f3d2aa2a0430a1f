// The frame of the messages about one condition item: in memory the item's index, in the
// serialised form its name "ConditionItemName" (written from the index; a message read from
// text takes the index of the name it read, 0 for a name that is not in the item table).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CCVI/ConditionItems.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace CCVI {

// The refusal of an item message whose index names no item (one read from text with an
// unknown name): an Error on the class channel's trace; the message reaches nobody.
bool refuseUnknownItem(const MSGI::IMessage& message, const std::string& itemName);

template <class T>
class TConditionItemMessage : public MSGI::TMessage<T> {
public:
    std::int32_t getConditionItem() const { return m_item; }
    const std::string& getConditionItemName() const { return m_itemName; }

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override
    {
        SERI::IInputStreamer& result = MSGI::TMessage<T>::readFrom(streamer);
        m_item = conditionItemFromName(m_itemName);
        return result;
    }
    SERI::IOutputStreamer& writeTo(SERI::IOutputStreamer& streamer) override
    {
        m_itemName = conditionItemName(m_item);
        return MSGI::TMessage<T>::writeTo(streamer);
    }
    void serialize(SERI::ISerContext& context) override { SERI::stream(context, "ConditionItemName", m_itemName); }

protected:
    TConditionItemMessage() = default;
    explicit TConditionItemMessage(std::int32_t item) : m_item(item) {}

    // Whether the message names an item, else the refusal.
    bool namesItem() const { return isConditionItem(m_item) || refuseUnknownItem(*this, m_itemName); }

private:
    std::int32_t m_item = kNoConditionItem;
    std::string m_itemName;
};

}  // namespace CCVI
