// Whether the emulator's tick has work to do. The time-dependent blocks say so (want) whenever
// their next tick would change something; the ticker lets its timer rest when an expiry finds
// no tick wanted since the last one and every receiver of the tick is such a block. A want
// starts the timer again for the next framework tick, so every tick that changes something
// comes at the framework tick it would have come at anyway.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "messaging/MSGI/CMsgTimer.h"

namespace PFE {

class CTickDemand {
public:
    // Held by each block that tells its wants, for the block's lifetime.
    class CMember {
    public:
        CMember();
        ~CMember();
        CMember(const CMember&) = delete;
        CMember& operator=(const CMember&) = delete;
        // The next tick would change the block.
        void want() const;
    };

    static CTickDemand& instance();

    // From any thread.
    void want();
    // The ticker's timer, which the ticker has started (or starts at once) with the period; a
    // tick is wanted until the first expiry.
    void attach(MSGI::CMsgTimer::CMsgTimerReceiver& timer, std::uint32_t periodMs);
    // Before the ticker stops its timer for good.
    void detach();
    // On each expiry of the ticker's timer: true to send the tick; false when the timer rests.
    bool takeTick();
    bool isResting() const { return m_resting.load(); }

private:
    CTickDemand() = default;

    std::mutex m_mutex;
    std::atomic<bool> m_wanted{true};
    std::atomic<bool> m_resting{false};
    std::atomic<std::int32_t> m_members{0};
    MSGI::CMsgTimer::CMsgTimerReceiver* m_timer = nullptr;
    std::uint32_t m_periodMs = 0;
};

}  // namespace PFE
