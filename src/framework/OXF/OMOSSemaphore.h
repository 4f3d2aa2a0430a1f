// A counting semaphore of the OS layer.
#pragma once

#include <cstdint>

namespace OXF {

class OMOSSemaphore {
public:
    virtual ~OMOSSemaphore() = default;
    virtual void* getHandle() = 0;
    // Raises the count by one (not beyond the maximum).
    virtual void signal() = 0;
    // Takes one count; a negative time waits without limit. False when the time ran out.
    virtual bool wait(std::int32_t milliseconds) = 0;
};

}  // namespace OXF
