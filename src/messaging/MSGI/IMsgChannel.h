// The channel of one message class, named after it and built with the class's static start-up
// objects: a re-entrant lock, the class's receivers and senders, the last message of a sticky
// class and a trace channel of the class's name (default level 3; level 4 traces every sent
// message and every message nobody took). The lock also guards the class's own static state
// (latest-value caches, per-key registries).
//
// Messaging starts once, for every class, with startMessaging: until then dispatched messages
// are held, and then dispatched again in the order they were sent, their deliver running only
// then. Message timers count only after the start as well.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "framework/OXF/OMProtected.h"
#include "framework/TCSI/CTraceChannel.h"
#include "messaging/MSGI/IMsgReceiverList.h"

namespace MSGI {

class IMessage;
class IMsgReceiver;
class IMsgSender;

class IMsgChannel {
public:
    // The name is kept, not copied; null is a failed check.
    explicit IMsgChannel(const char* name);
    ~IMsgChannel();
    IMsgChannel(const IMsgChannel&) = delete;
    IMsgChannel& operator=(const IMsgChannel&) = delete;

    const char* getName() const { return m_name; }
    // The channel lock (recursive).
    OXF::OMProtected& getMutex() { return m_lock; }
    TCSI::CTraceChannel& getTraceChannel() { return m_trace; }

    // Under the lock: the message's deliver with the receivers and the addressee (only that
    // receiver when not null); a sticky class keeps the message (with a reference) in place of
    // the one before. When nobody took it, "<serial> No receiver!" at level 4. Before messaging
    // has started the message is held instead, and the answer is whether the class has
    // receivers.
    bool dispatch(IMessage& message, IMsgReceiver* addressee = nullptr);

    void subscribe(IMsgReceiver& receiver);
    void unsubscribe(IMsgReceiver& receiver);
    bool isSubscribed(const IMsgReceiver& receiver);
    void addSender(IMsgSender& sender);
    void removeSender(IMsgSender& sender);
    std::int32_t getReceiverCount();
    std::int32_t getSenderCount();
    // The kept sticky message with a new reference, or null.
    MMU::CRcPtrConst<IMessage> getLastMessage();

    // Dispatches the held messages in send order, then delivers at once from now on. Later calls
    // do nothing.
    static void startMessaging();
    static bool isMessagingStarted();
    // For tests: holds messages again, drops those held and the kept sticky messages.
    static void resetMessaging();

private:
    // Dispatch once messaging has started (or while held messages are replayed).
    bool deliverNow(IMessage& message, IMsgReceiver* addressee);

    const char* const m_name;
    OXF::OMProtected m_lock;
    IMsgReceiverList m_receivers;
    std::vector<IMsgSender*> m_senders;
    const IMessage* m_last = nullptr;
    TCSI::CTraceChannel m_trace;
};

}  // namespace MSGI
