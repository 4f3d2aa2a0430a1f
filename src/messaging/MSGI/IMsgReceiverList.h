// The receivers of one channel, or of one key of a class (a parameter id, an emulator item):
// a vector kept sorted by the priority of the receivers' threads, ascending, each receiver at
// most once. The owner guards it (a channel with its lock).
#pragma once

#include <cstdint>
#include <vector>

namespace MSGI {

class IMessage;
class IMsgReceiver;

class IMsgReceiverList {
public:
    using Receivers = std::vector<IMsgReceiver*>;

    // Adds the receiver once, behind those of lower or equal priority; null is a failed check.
    void add(IMsgReceiver* receiver);
    // Removes it when present.
    void remove(IMsgReceiver* receiver);
    bool contains(const IMsgReceiver* receiver) const;
    std::int32_t size() const { return static_cast<std::int32_t>(m_receivers.size()); }
    const Receivers& getReceivers() const { return m_receivers; }

    // Offers the message to every receiver of the list, or only to the addressee when it is
    // one of them: a receiver that accepts it is called at once when it asked for direct
    // delivery, else the message is queued to its thread. True when any receiver took it.
    // Receivers that leave the list during a direct call are not offered the message after.
    bool deliver(const IMessage& message, IMsgReceiver* addressee = nullptr);

private:
    Receivers m_receivers;
    // Counts changes, so that a delivery notices receivers leaving during a direct call.
    std::uint32_t m_version = 0;
};

}  // namespace MSGI
