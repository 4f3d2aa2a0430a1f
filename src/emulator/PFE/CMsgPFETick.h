// The beat of the emulator's time-dependent expressions: a message without fields, sent once
// per 10 ms framework tick while the emulator runs and a receiver needs it (CTickDemand.h). Not
// creatable by name. Its receivers that ask for direct delivery are called inside the send, on
// the emulator's thread.
//
// Every receiver counts as needing the ticks until it says otherwise with needTicks: a block
// says it needs none while no tick could change anything of it (and so no tick it misses can
// matter), and that it needs them again as soon as that may have changed.
#pragma once

#include <atomic>

#include "messaging/MSGI/MessageClass.h"

namespace PFE {

class CMsgPFETick : public MSGI::TMessage<CMsgPFETick> {
    QEL_MESSAGE_CLASS(CMsgPFETick);
    using CMsgPFETickSender = ::MSGI::TMsgSender<CMsgPFETick>;
    class CMsgPFETickReceiver;

    CMsgPFETick() = default;
};

class CMsgPFETick::CMsgPFETickReceiver : public ::MSGI::TMsgReceiver<CMsgPFETick> {
public:
    // Needs no more ticks.
    ~CMsgPFETickReceiver() override;
    CMsgPFETickReceiver(const CMsgPFETickReceiver&) = delete;
    CMsgPFETickReceiver& operator=(const CMsgPFETickReceiver&) = delete;

    bool needsTicks() const { return m_needsTicks.load(std::memory_order_relaxed); }

protected:
    // Subscribed, and needing every tick.
    CMsgPFETickReceiver();
    // Whether a tick from the next one on could change anything of the receiver. The calls of
    // one receiver come one after the other (a block's under the expression lock).
    void needTicks(bool needed);

private:
    // Changed under the lock of the tick demand.
    std::atomic<bool> m_needsTicks{true};
};

}  // namespace PFE
