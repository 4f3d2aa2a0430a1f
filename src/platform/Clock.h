// Monotonic time of the host: the performance counter and its frequency, sleeping, and the
// wait limit that means "no limit" for every timed wait of this layer.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

using Milliseconds = std::chrono::milliseconds;

// Passed as a wait limit: wait until the condition holds, however long that takes.
inline constexpr Milliseconds forever = Milliseconds::max();

// Counts since an arbitrary start; never goes back. performanceFrequency() counts make one second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Blocks the calling thread for at least the given time (nothing for zero or less).
void sleepFor(Milliseconds duration);

}  // namespace host
