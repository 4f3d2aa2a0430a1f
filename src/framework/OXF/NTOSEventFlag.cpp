/*
 * Converts the OS layer's integer time limits to the host flag's chrono types.
 */
#include "framework/OXF/NTOSEventFlag.h"

namespace OXF {

std::int32_t NTOSEventFlag::wait(std::uint32_t milliseconds)
{
    // waitForever is a marker, which plain conversion would turn into a finite wait.
    const host::Milliseconds limit = milliseconds == waitForever ? host::forever : host::Milliseconds(milliseconds);
    return flag_.wait(limit) ? waitSignalled : waitTimedOut;
}

bool NTOSEventFlag::waitUntil(std::int64_t steadyNs)
{
    return flag_.waitUntil(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steadyNs)));
}

}  // namespace OXF
