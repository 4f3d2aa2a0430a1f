// Periodic ticks: a source starts timers that call back once per period. The default source runs
// one thread per timer on the steady clock; tests install a stepped source to move time by hand.
// A timer told to rest calls back only at the ticks asked of it, and sleeps in between.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace host {

// A running periodic timer; destroying it stops it. Ticks are counted from 1: tick n is due
// when n periods have passed since the start.
class TickTimer {
public:
    // No tick asked for.
    static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

    virtual ~TickTimer() = default;
    // After stop returns no further callback starts; called from inside a callback, that
    // callback runs to its end and none follows.
    virtual void stop() = 0;

    // The last tick due by the source's clock, whether it has been called back or not.
    virtual std::uint64_t elapsed() const = 0;
    // The tick the callback that runs (or ran last) serves; 0 before the first.
    virtual std::uint64_t served() const = 0;
    // From now on a callback comes only for a tick asked for with callAt since the last
    // callback began, the earliest of them, when it is due; ticks due meanwhile get none.
    // Without rest, every tick is called back.
    virtual void rest() = 0;
    // Asks for a callback at the tick (one already served means the next); callable from any
    // thread and from the callback.
    virtual void callAt(std::uint64_t tick) = 0;
    // When the tick falls due on the steady clock, for a timer whose ticks follow it; none for
    // one whose time moves otherwise (a stepped source).
    virtual std::optional<std::chrono::steady_clock::time_point> dueTime(std::uint64_t) const { return std::nullopt; }
};

class TickSource {
public:
    // Called once per tick; returning false stops the timer.
    using Callback = std::function<bool()>;

    virtual ~TickSource() = default;
    // Periods shorter than 1 ms are taken as 1 ms.
    virtual std::unique_ptr<TickTimer> startPeriodic(std::chrono::milliseconds period, Callback onTick) = 0;
};

// The source new timers come from: the steady-clock source unless another is installed.
TickSource& tickSource();
// Installs a source for timers started from now on; null puts the steady-clock source back.
void setTickSource(TickSource* source);

// The steady-clock source: each timer's thread sleeps to absolute due times (tick n at n
// periods from its start), so late ticks are caught up at once, in order, and the count
// follows the clock.
TickSource& steadyTickSource();

}  // namespace host
