// The receiving end of one message class: subscribed to the class's channel from construction
// to destruction (subscribe and unsubscribe may also be called in between). Each message of the
// class that it accepts reaches its typed handler on the receiver's thread, through that
// thread's queue, also when it was sent on the same thread; only a receiver that asked for
// direct delivery is called at once, inside send, on the sender's thread and under the channel
// lock (such a handler should only note or queue; sending on another channel from it takes a
// second channel lock). By default a receiver accepts every message, also those sent by a
// sender of the same object; one paired with a sender skips that sender's messages.
//
// A receiver made while messages of its class may be sent on other threads is built
// NotSubscribed and subscribed once whole (makeSubscribed). One that may be sent to while it
// is destroyed is made whole (makeWhole, also through makeSubscribed): it leaves its channels
// before the destructors of its derived parts run, so no message reaches it half taken apart.
//
// Typed receivers are declared through MessageClass.h (`CMsgFoo::CMsgFooReceiver`).
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include "framework/MMU/CRcPtr.h"
#include "messaging/MSGI/IMsgReceiverThread.h"

namespace MSGI {

class IMessage;
class IMsgChannel;
class IMsgSender;

class IMsgReceiver : public virtual IMsgReceiverThread {
public:
    // Unsubscribes.
    ~IMsgReceiver() override;

    // Both under the channel lock; subscribing twice keeps one entry.
    void subscribe();
    void unsubscribe();
    // Off the channel and every list of the class (keys, ids, windows): what the destructors of
    // the receiver's bases do. Bases that keep lists of their own add theirs.
    virtual void leave() { unsubscribe(); }
    bool isSubscribed() const;
    IMsgChannel& getChannel() const { return m_channel; }
    // The channel's sticky message with a new reference, or null.
    MMU::CRcPtrConst<IMessage> getLastMessage() const;

    // The delivery decision; by default all but the messages of the paired sender.
    virtual bool accept(const IMessage& message) const;
    void setDirectDelivery(bool direct) { m_direct.store(direct, std::memory_order_relaxed); }
    bool isDirectDelivery() const { return m_direct.load(std::memory_order_relaxed); }
    // Messages of this sender are skipped from now on (null pairs with none).
    void setPairedSender(const IMsgSender* sender) { m_pairedSender.store(sender, std::memory_order_relaxed); }
    const IMsgSender* getPairedSender() const { return m_pairedSender.load(std::memory_order_relaxed); }
    IMsgReceiver* self() { return this; }

    // Lets the message call the typed handler.
    void receive(const IMessage& message);
    // A message taken from the thread's queue; by default receive.
    virtual void receiveQueued(const IMessage& message);

protected:
    // Subscribes to the channel.
    explicit IMsgReceiver(IMsgChannel& channel);
    struct NotSubscribed {};
    // Bound to the channel without subscribing (a receiver that gets its messages posted).
    IMsgReceiver(IMsgChannel& channel, NotSubscribed);

private:
    friend class IMsgReceiverList;
    friend class IMsgReceiverThread;

    IMsgChannel& m_channel;
    std::atomic<bool> m_direct{false};
    std::atomic<const IMsgSender*> m_pairedSender{nullptr};
    // The bound thread's priority as lists of receivers order by it. Kept here, so that a list
    // reads it without reaching the virtual base of a receiver that another thread may still
    // be building.
    std::atomic<std::int32_t> m_listPriority{0};
};

// A receiving object whose receivers all leave their channels as the first step of its
// destruction, before the destructors of its own parts run.
template <class Receiver>
class TWhole final : public Receiver {
public:
    using Receiver::Receiver;
    ~TWhole() override { this->leaveAll(); }
};

// Makes a receiving object (of any number of receivers) that leaves its channels before it is
// taken apart. Delete it through the pointer, as any object.
template <class Receiver, class... Args>
std::unique_ptr<Receiver> makeWhole(Args&&... args)
{
    return std::unique_ptr<Receiver>(new TWhole<Receiver>(std::forward<Args>(args)...));
}

// Makes a receiver whose constructor leaves it off its channel (NotSubscribed) and subscribes
// it once it is whole: a sender on another thread never offers a message to a receiver still
// being built (its accept, its direct delivery or its paired sender not yet in place). It
// leaves before it is taken apart (makeWhole).
template <class Receiver, class... Args>
std::unique_ptr<Receiver> makeSubscribed(Args&&... args)
{
    std::unique_ptr<Receiver> receiver = makeWhole<Receiver>(std::forward<Args>(args)...);
    receiver->subscribe();
    return receiver;
}

}  // namespace MSGI
