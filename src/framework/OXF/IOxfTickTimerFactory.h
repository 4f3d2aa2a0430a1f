// Makes the tick timer of the timer manager; a package may install one with
// OXF::setTickTimerFactory before OXF::init (otherwise the OS factory's timers are used).
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSTimer;

class IOxfTickTimerFactory {
public:
    virtual ~IOxfTickTimerFactory() = default;
    // A periodic timer calling callback(argument) every tickMs ms.
    virtual OMOSTimer* createRealTimeTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* argument) = 0;
    // A timer for simulated time, calling back whenever the process is otherwise idle.
    virtual OMOSTimer* createSimulatedTimer(OMOSTimerCallback callback, void* argument) = 0;
};

}  // namespace OXF
