// The time base of the emulator's time-dependent blocks: microseconds of the host's monotonic
// counter, in 64 bits. Tests put a clock of their own in its place.
#pragma once

#include <cstdint>

namespace PFE {

class CEmulatorClock {
public:
    using Source = std::int64_t (*)();

    static std::int64_t nowMicroseconds();
    // Null gives the host's counter back.
    static void setSource(Source source);
};

}  // namespace PFE
