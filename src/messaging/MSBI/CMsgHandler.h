// The base of every bus handler: the set of message kinds it accepts (none at construction;
// kind 40 stands for all) and its place on the bus. A plain handler gets each accepted message
// on the bus thread, where the message calls its visitor operation at once; a handler that must
// run elsewhere overrides dispatchMsg (CMsgBusClient queues to its own thread) and adds a
// reference to a message it keeps.
//
//     class CFooHandler : public MSBI::CMsgHandler {
//         std::string getName() const override { return "FOO"; }
//         void onMsgTerminateSystem(const MSBI::CMsgTerminateSystem&) override { ... }
//     };
//     handler.setAccepting(MSBI::kMsgTerminateSystem, true);
//     handler.subscribe(5);   // the installed bus manager's bus
//     ...
//     handler.unsubscribe();
//
// A handler deleted while subscribed is unsubscribed with a Warning; unsubscribe before
// deleting a handler that others may still reach.
#pragma once

#include <atomic>
#include <cstdint>

#include "messaging/MSBI/IMsgHandler.h"

namespace MSBI {

class IMsgBus;

class CMsgHandler : public IMsgHandler {
public:
    ~CMsgHandler() override;
    CMsgHandler(const CMsgHandler&) = delete;
    CMsgHandler& operator=(const CMsgHandler&) = delete;

    // Sets or clears one kind (0 to 40; another number is a failed check).
    void setAccepting(std::int32_t kind, bool on);
    // True when the kind or kind 40 is set.
    bool isAccepting(std::int32_t kind) const;

    // Subscribes to the bus of the installed bus manager (none is a failed check); false when
    // subscribed already.
    bool subscribe(std::int32_t priority);
    // Nothing when not subscribed.
    void unsubscribe();
    bool isSubscribed() const { return m_bus.load(std::memory_order_acquire) != nullptr; }

    // Lets the message call the visitor operation, here on the bus thread.
    void dispatchMsg(const IMsg& message) override;

protected:
    CMsgHandler() = default;

    // Unsubscribes with the Warning when still subscribed; a derived handler whose dispatchMsg
    // uses its own parts calls it first in its destructor.
    void unsubscribeOnDestruction();

private:
    friend class IMsgBus;

    std::atomic<std::uint64_t> m_accepted{0};
    std::atomic<IMsgBus*> m_bus{nullptr};
};

}  // namespace MSBI
