// The framework's tick source in this system: a static instance installs itself as the tick-timer
// factory before the program entry runs. Its timer calls the framework's tick callback and then
// advances the message timer table, on every 10 ms tick that one of the two has asked for: the
// timer rests in between, and both follow its tick clock. Simulated time is not used here:
// asking for a simulated timer is a failed check.
#pragma once

#include <atomic>

#include "framework/OXF/IOxfTickTimerFactory.h"

namespace MSGI {

class CMyTimerFactory : public OXF::IOxfTickTimerFactory {
public:
    // Highest priority, asked for the tick timer's own thread when it has one.
    static constexpr std::int32_t tickThreadPriority = 2;

    static CMyTimerFactory& instance();

    // A periodic OS timer of the tick whose callback runs the framework's, then the table.
    OXF::OMOSTimer* createRealTimeTimer(std::uint32_t tickMs, OXF::OMOSTimerCallback callback, void* argument) override;
    OXF::OMOSTimer* createSimulatedTimer(OXF::OMOSTimerCallback callback, void* argument) override;

private:
    class Timer;

    CMyTimerFactory() = default;
    static void tick(void* factory);

    std::atomic<OXF::OMOSTimerCallback> m_callback{nullptr};
    std::atomic<void*> m_argument{nullptr};
};

}  // namespace MSGI
