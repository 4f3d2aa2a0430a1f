// An auto-reset event flag of the OS layer: a signal releases one waiter and clears itself; a
// signal with no waiter stays set until the next wait consumes it.
#pragma once

#include <cstdint>

namespace OXF {

class OMOSEventFlag {
public:
    // Results of wait.
    static constexpr std::int32_t waitSignalled = 0;
    static constexpr std::int32_t waitTimedOut = 258;
    // Wait time that means no limit.
    static constexpr std::uint32_t waitForever = 0xFFFFFFFFu;

    virtual ~OMOSEventFlag() = default;
    virtual void* getHandle() = 0;
    virtual void reset() = 0;
    virtual void signal() = 0;
    // waitSignalled when the flag was signalled, waitTimedOut when the time ran out.
    virtual std::int32_t wait(std::uint32_t milliseconds) = 0;
};

}  // namespace OXF
