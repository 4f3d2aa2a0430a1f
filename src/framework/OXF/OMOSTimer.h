// A tick timer of the OS layer: it calls its callback once per tick until it is deleted or the
// framework is shutting down. A timer that keeps a tick clock may be told to rest: it then calls
// back only at the ticks asked of it, and its users read the ticks that passed from its clock.
#pragma once

#include <cstdint>
#include <limits>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSTimer {
public:
    // A tick that never comes.
    static constexpr std::uint64_t neverTick = std::numeric_limits<std::uint64_t>::max();

    virtual ~OMOSTimer() = default;
    // The handle of the timer's own thread; null for the periodic timer.
    virtual void getThreadHandle(OMOSThreadHandle& handle) = 0;
    // Applied to the timer's own thread; no effect for the periodic timer.
    virtual void setAffinity(std::uint32_t mask) = 0;

    // The tick clock, counted from 1 for the first tick after the start; without one (false),
    // the other three read 0 and nothing rests.
    virtual bool keepsClock() const { return false; }
    // The last tick due by the clock, called back or not.
    virtual std::uint64_t getElapsedTicks() const { return 0; }
    // Inside a callback: the tick it serves.
    virtual std::uint64_t getServedTick() const { return 0; }
    // From now on the timer calls back only at the earliest tick asked for with callBackAt
    // since its last callback began; false when it cannot rest.
    virtual bool rest() { return false; }
    // Asks for a callback at the tick (a tick already served means the next one).
    virtual void callBackAt(std::uint64_t) {}
    // When the tick falls due, in nanoseconds of the steady clock, for a clock that follows it;
    // 0 for one whose time moves otherwise (a stepped source in tests) or for no clock.
    virtual std::int64_t getTickTimeNs(std::uint64_t) const { return 0; }
};

}  // namespace OXF
