// A tick timer of the OS layer: it calls its callback once per tick until it is deleted or the
// framework is shutting down.
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSTimer {
public:
    virtual ~OMOSTimer() = default;
    // The handle of the timer's own thread; null for the periodic timer.
    virtual void getThreadHandle(OMOSThreadHandle& handle) = 0;
    // Applied to the timer's own thread; no effect for the periodic timer.
    virtual void setAffinity(std::uint32_t mask) = 0;
};

}  // namespace OXF
