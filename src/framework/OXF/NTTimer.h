// The tick timers of the OS layer. The periodic timer calls back every max(1, tick) ms from a
// host tick source and keeps the tick clock (it may rest); the idle timer calls back about once
// per millisecond from its own thread, which sleeps 1 ms between calls at the lowest priority.
// Both stop calling back once the framework is shutting down. The threads woken by what one
// callback sends are woken once it has returned, each once (OMDeferredWakeUps).
#pragma once

#include <atomic>
#include <memory>

#include "framework/OXF/OMOSTimer.h"
#include "platform/Thread.h"

namespace host {
class TickTimer;
}

namespace OXF {

class NTTimer final : public OMOSTimer {
public:
    // Recorded priority of the idle timer's thread.
    static constexpr std::int32_t idlePriority = -15;
    // The shortest period the host ticks at.
    static constexpr std::uint32_t minimumPeriodMs = 1;

    // The periodic timer.
    NTTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* parameter);
    // The idle timer.
    NTTimer(OMOSTimerCallback callback, void* parameter);
    // No callback starts after this returns (from the timer's own thread: after that callback).
    ~NTTimer() override;
    NTTimer(const NTTimer&) = delete;
    NTTimer& operator=(const NTTimer&) = delete;

    void getThreadHandle(OMOSThreadHandle& handle) override;
    void setAffinity(std::uint32_t mask) override;
    bool keepsClock() const override;
    std::uint64_t getElapsedTicks() const override;
    std::uint64_t getServedTick() const override;
    bool rest() override;
    void callBackAt(std::uint64_t tick) override;
    std::int64_t getTickTimeNs(std::uint64_t tick) const override;

    std::uint32_t getTick() const { return tickMs_; }

private:
    // What a tick does: call back unless stopped or shutting down; false ends the ticking.
    struct Tick {
        Tick(OMOSTimerCallback callback, void* parameter) : callback(callback), parameter(parameter) {}
        OMOSTimerCallback callback;
        void* parameter;
        std::atomic<bool> stop{false};
        bool operator()();
    };

    std::uint32_t tickMs_;
    std::shared_ptr<Tick> tick_;
    std::unique_ptr<host::TickTimer> periodic_;
    host::ThreadHandle idleThread_;
};

}  // namespace OXF
