// The message timer table: 60 slots of running message timers, advanced by one 10 ms tick on
// every tick of the framework (CMyTimerFactory) once messaging has started. An expired timer's
// tick is posted to its receiver's thread unless the previous one still waits there; a periodic
// timer then counts its period again, a one-shot timer leaves its slot.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "messaging/MSGI/CMsgTimer.h"

namespace MSGI {

class CTimerCBMgr {
public:
    using Receiver = CMsgTimer::CMsgTimerReceiver;

    static constexpr std::int32_t slotCount = 60;
    static constexpr std::uint32_t tickMs = 10;
    static constexpr std::uint32_t maximumTicks = 65535;

    // Builds the free list of the slots; the program entry calls it once, later calls do nothing.
    static void initialize();
    static CTimerCBMgr& instance();

    // Takes a slot for the receiver (see CMsgTimerReceiver for the failed checks).
    void start(Receiver& receiver, std::uint32_t milliseconds, bool periodic);
    // Frees the receiver's slot, if it has one, and makes a tick still waiting stale.
    void stop(Receiver& receiver);
    bool isRunning(const Receiver& receiver);
    // One tick: counts every running timer down and posts the ticks of those that expired.
    // Nothing before messaging has started.
    void advance();
    std::int32_t getFreeCount();
    // The ticks advanced so far (wrapping): the clock of everything that runs on message timers.
    std::uint32_t getTickCount() const { return m_tickCount.load(std::memory_order_acquire); }

private:
    struct Slot {
        Receiver* receiver = nullptr;
        std::uint32_t period = 0;
        std::uint32_t remaining = 0;
        bool periodic = false;
    };

    CTimerCBMgr() = default;
    void freeSlot(Receiver& receiver);

    std::mutex m_mutex;
    std::atomic<std::uint32_t> m_tickCount{0};
    bool m_initialized = false;
    std::array<Slot, slotCount> m_slots{};
    std::vector<std::int32_t> m_free;
};

}  // namespace MSGI
