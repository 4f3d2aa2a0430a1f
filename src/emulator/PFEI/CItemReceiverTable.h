// The receivers of one item message class by item id: a receiver list per id (each receiver
// at most once, kept in the order of its thread's priority), guarded by the lock of the
// class's channel. An id's entry is made the first time the id is named, by a subscription
// or an unsubscription, and stays. The class's deliver hands a message only to the list of
// its id; the receivers of the channel as a whole are not asked.
//
// The receivers are declared through TItemReceiver: observeItem(id, true) subscribes to an
// id, observeItem(id, false) ends that; a receiver leaves every id when it is destroyed. The
// message classes that name an item and carry a value derive from TItemValueMessage.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "messaging/MSGI/IMsgReceiverList.h"
#include "messaging/MSGI/MessageClass.h"
#include "serialisation/SERI/Serialize.h"

namespace PFEI {

class CItemReceiverTable {
public:
    explicit CItemReceiverTable(MSGI::IMsgChannel& channel) : m_channel(channel) {}
    CItemReceiverTable(const CItemReceiverTable&) = delete;
    CItemReceiverTable& operator=(const CItemReceiverTable&) = delete;

    // Adds the receiver to the id's list, or removes it; takes the channel lock.
    void observe(const std::string& itemId, MSGI::IMsgReceiver& receiver, bool observe);
    // Removes the receiver from every id; takes the channel lock.
    void forget(MSGI::IMsgReceiver& receiver);
    // For the class's deliver, under the channel lock: offers the message to the id's list
    // (or only to the addressee); false when the id has no entry or nobody took it.
    bool deliver(const std::string& itemId, const MSGI::IMessage& message, MSGI::IMsgReceiver* addressee);
    // The receivers of the id (-1 for an id without an entry); takes the channel lock.
    std::int32_t getReceiverCount(const std::string& itemId);

private:
    MSGI::IMsgChannel& m_channel;
    std::map<std::string, MSGI::IMsgReceiverList> m_lists;
};

// The receiver base of an item message class T, which offers itemReceivers().
template <class T>
class TItemReceiver : public MSGI::TMsgReceiver<T> {
public:
    ~TItemReceiver() override { leave(); }
    void leave() override
    {
        T::itemReceivers().forget(*this);
        MSGI::TMsgReceiver<T>::leave();
    }

    void observeItem(const std::string& itemId, bool observe) { T::itemReceivers().observe(itemId, *this, observe); }
};

// The base of an item message class T with the stored fields "itemId" and "value", delivered
// only to the receivers of its id.
template <class T>
class TItemValueMessage : public MSGI::TMessage<T> {
public:
    const std::string& getItemId() const { return m_itemId; }
    double getValue() const { return m_value; }

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "itemId", m_itemId);
        SERI::stream(c, "value", m_value);
    }
    bool deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee) override
    {
        return itemReceivers().deliver(m_itemId, *this, addressee);
    }

    static CItemReceiverTable& itemReceivers()
    {
        static CItemReceiverTable table(T::getClassChannel());
        return table;
    }

protected:
    TItemValueMessage() = default;
    TItemValueMessage(const std::string& itemId, double value) : m_itemId(itemId), m_value(value) {}

private:
    std::string m_itemId;
    double m_value = 0.0;
};

// The time stamp of an item message: milliseconds of the host's monotonic counter, going
// round in 32 bits.
std::uint32_t tickCount();

}  // namespace PFEI
