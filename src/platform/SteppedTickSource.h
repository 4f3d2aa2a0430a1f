// A tick source whose time moves only when a test advances it: due callbacks then run on the
// advancing thread, in due-time order, without any sleep.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/TickSource.h"

namespace host {

class SteppedTickSource final : public TickSource {
public:
    SteppedTickSource() = default;
    SteppedTickSource(const SteppedTickSource&) = delete;
    SteppedTickSource& operator=(const SteppedTickSource&) = delete;

    // The timers must not outlive the source.
    std::unique_ptr<TickTimer> startPeriodic(std::chrono::milliseconds period, Callback onTick) override;

    // Moves the time forward, running every callback that falls due on the way.
    void advance(std::chrono::milliseconds by);
    // Moves the time forward at once, then runs the callbacks that fell due on the way, each
    // late: as a timer thread that the host did not run meanwhile.
    void advanceLate(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const;
    // Timers neither stopped nor ended by their callback.
    std::size_t runningTimers() const;
    // Callbacks run so far, of all timers.
    std::size_t callbacks() const;

private:
    struct Entry;
    class Timer;

    mutable std::mutex mutex_;
    std::chrono::milliseconds now_{0};
    std::size_t callbacks_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;

    void run(std::chrono::milliseconds by, bool late);
};

}  // namespace host
