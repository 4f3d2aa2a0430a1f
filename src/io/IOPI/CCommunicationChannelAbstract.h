// The user-facing protocol of every communication channel, written once: the enabled,
// connected and pending flags, the argument checks, the one callback and the notifications.
// A concrete channel implements the five hooks and calls the notifications while it holds the
// channel's lock (getLock), so the callback runs under that lock on the channel's thread; the
// lock lets the holding thread take it again, so a callback may call back into the channel.
//
//   enabled  connected  that side pending   receive / send
//   no       any        any                 false
//   yes      no         any                 false
//   yes      yes        yes                 false
//   yes      yes        no                  true, starts it
#pragma once

#include <cstdint>

#include "framework/OSSI/CMutex.h"
#include "io/IOPI/ICommunicationChannel.h"

namespace IOPI {

class CCommunicationChannelAbstract : public ICommunicationChannel {
public:
    CCommunicationChannelAbstract() = default;
    ~CCommunicationChannelAbstract() override;
    CCommunicationChannelAbstract(const CCommunicationChannelAbstract&) = delete;
    CCommunicationChannelAbstract& operator=(const CCommunicationChannelAbstract&) = delete;

    // When enabled: clears the flag, calls doDisable and answers true; otherwise false.
    bool disable() override;
    // With a callback registered and not yet enabled, the flag becomes doEnable's answer.
    // Answers the flag; false without a callback.
    bool enable() override;
    std::string getDescription() override;
    bool startup() override;

    // A buffer with length 0 is a failed check. False in the states of the table; otherwise
    // marks the receive pending and calls doReceive, or, for a null buffer, completes at once
    // with notifyReceived(0).
    bool receive(std::int32_t length, std::uint8_t* buffer) override;
    // A null callback is a failed check; a second one is refused and the first kept.
    bool registerCallback(ICommunicationChannelCB* callback) override;
    // The send side of receive, with doSend and notifySent.
    bool send(std::int32_t length, const std::uint8_t* data) override;
    // doSetup's answer while not enabled; false when enabled.
    bool setup(std::int32_t first, std::int32_t second) override;
    // A null callback is a failed check; true when it was the registered one.
    bool unregisterCallback(ICommunicationChannelCB* callback) override;

    // Notifications of the concrete channel; each without a callback is a failed check.
    // The peer arrived.
    virtual void notifyConnected();
    // The peer left: clears connected and both pending flags, disables the channel (doDisable
    // runs only when it was still enabled), then calls onCommunicationChannelDisconnected.
    void notifyDisconnected();
    // The pending receive ended; nothing pending is a failed check.
    void notifyReceived(std::int32_t length);
    // The pending send ended; nothing pending is a failed check.
    void notifySent(std::int32_t length);
    void notifyTransmissionError();

    // The lock that guards the channel; a concrete channel holds it while it notifies.
    OSSI::CMutex& getLock() { return m_lock; }

protected:
    // The hooks of a concrete channel, called under the lock.
    virtual void doDisable() = 0;
    virtual bool doEnable() = 0;
    virtual void doReceive(std::int32_t length, std::uint8_t* buffer) = 0;
    virtual void doSend(std::int32_t length, const std::uint8_t* data) = 0;
    // False unless a channel takes settings.
    virtual bool doSetup(std::int32_t first, std::int32_t second);

private:
    bool m_connected = false;
    OSSI::CMutex m_lock;
    bool m_enabled = false;
    bool m_receivePending = false;
    bool m_sendPending = false;
    ICommunicationChannelCB* m_callback = nullptr;
};

}  // namespace IOPI
