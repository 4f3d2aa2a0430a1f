// Whether the emulator's tick has work to do, so that its timer can rest while it has none,
// and the emulator's ticker, which asks it.
// Each receiver of CMsgPFETick needs the ticks from the moment it is made until it says
// otherwise (CMsgPFETick.h); the ticker's timer rests from an expiry that finds none needing
// them (that tick is not sent: it would have changed nothing) and starts again at once when one
// comes to need them, so the next framework tick brings the tick that it would have brought
// anyway. Changes of what the receivers need and the ticker's decisions are taken under one
// lock, from any thread; the lock comes after the expression lock and before the timer table's.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "emulator/PFE/CMsgPFETick.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace PFE {

class CTickDemand {
public:
    using Timer = MSGI::CMsgTimer::CMsgTimerReceiver;

    static CTickDemand& instance();

    // Starts the ticker's periodic timer, which rests and runs again from now on; a timer
    // attached before is let alone from now on.
    void attach(Timer& timer, std::uint32_t periodMs);
    // Stops the timer for good, when it is the one attached.
    void detach(Timer& timer);
    // On each expiry of the timer: true when the tick is to be sent. Otherwise no receiver needs
    // it, and the timer rests. A timer that is not attached always sends.
    bool takeTick(Timer& timer);

    bool isResting() const;
    // The receivers that need the ticks now.
    std::int32_t getNeeding() const;

private:
    friend class CMsgPFETick::CMsgPFETickReceiver;

    CTickDemand() = default;
    // A receiver made (it needs the ticks), one that goes, and a change of what one needs.
    void add();
    void remove(const std::atomic<bool>& needing);
    void set(std::atomic<bool>& needing, bool needed);
    // Under the lock: one more receiver needs the ticks.
    void addNeeding();

    mutable std::mutex m_mutex;
    std::int32_t m_needing = 0;
    bool m_resting = false;
    Timer* m_timer = nullptr;
    std::uint32_t m_periodMs = 0;
};

// The emulator's ticker: a periodic message timer of 1 ms, which the timer table makes one
// expiry per 10 ms framework tick on the thread that made it; each expiry sends one emulator
// tick while a receiver needs it, and the timer rests while none does. Attached to the demand
// from construction to destruction.
class CEmulatorTicker : public MSGI::CMsgTimer::CMsgTimerReceiver, public CMsgPFETick::CMsgPFETickSender {
public:
    static constexpr std::uint32_t kPeriodMs = 1;

    CEmulatorTicker();
    ~CEmulatorTicker() override;
    CEmulatorTicker(const CEmulatorTicker&) = delete;
    CEmulatorTicker& operator=(const CEmulatorTicker&) = delete;

    void leave() override;
    void receive(const MSGI::CMsgTimer& tick) override;
};

}  // namespace PFE
