// The message timer: a tick message that the timer table (CTimerCBMgr) posts to a timer
// receiver's thread on each expiry, and CMsgTimerReceiver, the timer base of an object. A timer
// runs in 10 ms ticks (milliseconds / 10, at least 1, below 65536) in one of the table's 60
// slots, counted only after messaging has started. Each expiry calls the receiver's
// receive(const CMsgTimer&) on the receiver's thread; no new expiry is posted while the last
// one still waits there; after stop (or a new start) an expiry still waiting is dropped. A
// one-shot timer is free again before its handler runs, so the handler may start it anew.
//
//     class CPoller : public OXF::OMReactive, public MSGI::CMsgTimer::CMsgTimerReceiver {
//         void receive(const MSGI::CMsgTimer&) override { poll(); }
//     };
//     ...  startPeriodic(100);  ...  stop();
#pragma once

#include <atomic>
#include <cstdint>

#include "messaging/MSGI/MessageClass.h"

namespace MSGI {

class CTimerCBMgr;

class CMsgTimer : public TMessage<CMsgTimer> {
    QEL_MESSAGE_CLASS(CMsgTimer);

    class CMsgTimerReceiver;

    CMsgTimer() = default;
    explicit CMsgTimer(std::uint32_t generation) : m_generation(generation) {}

    // The start (or stop) of the timer that this tick belongs to.
    std::uint32_t getGeneration() const { return m_generation; }

    void dispatchTo(IMsgReceiver& receiver) const override;

private:
    std::uint32_t m_generation = 0;
};

class CMsgTimer::CMsgTimerReceiver : public IMsgReceiver {
public:
    // Stops the timer.
    ~CMsgTimerReceiver() override;
    void leave() override
    {
        stop();
        IMsgReceiver::leave();
    }

    // Failed checks: a running timer, a period of 65536 ticks (655,360 ms) or more, a full
    // table, a table that was never initialised.
    void startPeriodic(std::uint32_t milliseconds);
    void startOnce(std::uint32_t milliseconds);
    // Frees the slot; nothing when the timer does not run. No expiry arrives after it.
    void stop();
    bool isRunning() const;

    // The tick handler, on the receiver's thread.
    virtual void receive(const CMsgTimer& tick) = 0;
    // Drops a tick of an earlier start, then calls receive.
    void receiveQueued(const IMessage& message) override;

protected:
    CMsgTimerReceiver();

private:
    friend class CTimerCBMgr;

    // All but the pending mark are changed under the table's lock.
    std::int32_t m_slot = -1;
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<bool> m_pending{false};
};

}  // namespace MSGI
