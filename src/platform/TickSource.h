// Periodic ticks: a source starts timers that call back once per period. The default source runs
// one thread per timer on the steady clock; tests install a stepped source to move time by hand.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace host {

// A running periodic timer; destroying it stops it.
class TickTimer {
public:
    virtual ~TickTimer() = default;
    // After stop returns no further callback starts; called from inside a callback, that
    // callback runs to its end and none follows.
    virtual void stop() = 0;
};

class TickSource {
public:
    // Called once per period; returning false stops the timer.
    using Callback = std::function<bool()>;

    virtual ~TickSource() = default;
    // Periods shorter than 1 ms are taken as 1 ms.
    virtual std::unique_ptr<TickTimer> startPeriodic(std::chrono::milliseconds period, Callback onTick) = 0;
};

// The source new timers come from: the steady-clock source unless another is installed.
TickSource& tickSource();
// Installs a source for timers started from now on; null puts the steady-clock source back.
void setTickSource(TickSource* source);

// The steady-clock source: each timer's thread sleeps to absolute due times (period after
// period from its start), so late ticks are caught up and the count follows the clock.
TickSource& steadyTickSource();

}  // namespace host
