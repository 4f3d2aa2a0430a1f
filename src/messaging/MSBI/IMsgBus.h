// The application bus as its users see it: any thread may send a bus message, which the bus
// takes over and hands, on its own thread, to every subscribed handler that accepts the
// message's kind, from the highest priority to the lowest (the newest first among equals); a
// message no handler accepts is dropped. Handlers join and leave through CMsgHandler.
#pragma once

#include <cstdint>

namespace MSBI {

class CMsgHandler;
class IMsg;

class IMsgBus {
public:
    virtual ~IMsgBus();

    // Takes the message over (null is a failed check) and queues it for the bus thread; a
    // queue that refuses it is a failed check.
    virtual void send(IMsg* message) = 0;
    // Inserts the handler before the first subscribed one of lower or equal priority; false,
    // and nothing changes, when it is subscribed already.
    virtual bool subscribe(CMsgHandler& handler, std::int32_t priority) = 0;
    // Once it returns, the bus no longer calls the handler.
    virtual void unsubscribe(CMsgHandler& handler) = 0;

protected:
    IMsgBus() = default;
    // For a bus that goes away: the handler counts as unsubscribed from now on.
    static void forget(CMsgHandler& handler);
};

}  // namespace MSBI
