// Delivery per key (a key code, an encoder code, a window name): a message class that names a
// key in each message keeps a receiver list per key, guarded by the lock of its channel, and
// offers each message only to the list of its key. A list is made when a receiver first
// subscribes to its key and dropped when its last receiver leaves.
//
//     class CMsgFooKey : public MSGI::TMessage<CMsgFooKey> {
//         QEL_MESSAGE_CLASS(CMsgFooKey);
//         using CMsgFooKeySender = MSGI::TMsgSender<CMsgFooKey>;
//         using CMsgFooKeyReceiver = MSGI::TKeyedReceiver<CMsgFooKey, std::int32_t>;
//         static MSGI::TKeyedReceiverTable<std::int32_t>& keyedReceivers();  // a static of the source
//         bool deliver(MSGI::IMsgReceiverList&, MSGI::IMsgReceiver* addressee) override
//         {
//             return keyedReceivers().deliver(m_key, *this, addressee);
//         }
//         ...
//     };
//
// A keyed receiver is off the plain channel from its construction; subscribe(key) and
// unsubscribe(key) join and leave a key's list, and it leaves every list when destroyed.
#pragma once

#include <cstdint>
#include <map>

#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/IMsgReceiverList.h"
#include "messaging/MSGI/MessageClass.h"

namespace MSGI {

template <class Key>
class TKeyedReceiverTable {
public:
    explicit TKeyedReceiverTable(IMsgChannel& channel) : m_channel(channel) {}
    TKeyedReceiverTable(const TKeyedReceiverTable&) = delete;
    TKeyedReceiverTable& operator=(const TKeyedReceiverTable&) = delete;

    // Adds the receiver to the key's list (once); takes the channel lock.
    void subscribe(const Key& key, IMsgReceiver& receiver)
    {
        OXF::OMResourceGuard guard(m_channel.getMutex());
        m_lists[key].add(&receiver);
    }
    // Removes the receiver from the key's list, and the list when it is empty; takes the lock.
    void unsubscribe(const Key& key, IMsgReceiver& receiver)
    {
        OXF::OMResourceGuard guard(m_channel.getMutex());
        auto found = m_lists.find(key);
        if (found == m_lists.end()) return;
        found->second.remove(&receiver);
        if (found->second.size() == 0) m_lists.erase(found);
    }
    // Removes the receiver from every list; takes the lock.
    void forget(IMsgReceiver& receiver)
    {
        OXF::OMResourceGuard guard(m_channel.getMutex());
        for (auto it = m_lists.begin(); it != m_lists.end();) {
            it->second.remove(&receiver);
            it = it->second.size() == 0 ? m_lists.erase(it) : std::next(it);
        }
    }
    // For the class's deliver, under the channel lock: offers the message to the key's list (or
    // only to the addressee); false when nobody took it.
    bool deliver(const Key& key, const IMessage& message, IMsgReceiver* addressee)
    {
        auto found = m_lists.find(key);
        return found != m_lists.end() && found->second.deliver(message, addressee);
    }
    // The receivers of the key; takes the lock.
    std::int32_t getReceiverCount(const Key& key)
    {
        OXF::OMResourceGuard guard(m_channel.getMutex());
        auto found = m_lists.find(key);
        return found == m_lists.end() ? 0 : found->second.size();
    }
    // The keys that have a list; takes the lock.
    std::int32_t getKeyCount()
    {
        OXF::OMResourceGuard guard(m_channel.getMutex());
        return static_cast<std::int32_t>(m_lists.size());
    }

private:
    IMsgChannel& m_channel;
    std::map<Key, IMsgReceiverList> m_lists;
};

// The receiver base of a keyed message class T, which offers keyedReceivers().
template <class T, class Key>
class TKeyedReceiver : public TMsgReceiver<T> {
public:
    ~TKeyedReceiver() override { leave(); }
    void leave() override
    {
        T::keyedReceivers().forget(*this);
        TMsgReceiver<T>::leave();
    }

    void subscribe(const Key& key) { T::keyedReceivers().subscribe(key, *this); }
    void unsubscribe(const Key& key) { T::keyedReceivers().unsubscribe(key, *this); }

protected:
    TKeyedReceiver() : TMsgReceiver<T>(IMsgReceiver::NotSubscribed{}) {}
};

}  // namespace MSGI
