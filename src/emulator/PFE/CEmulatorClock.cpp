/*
 * Reads the time through one atomic function pointer, never null, that can be swapped while
 * threads read it.
 */
#include "emulator/PFE/CEmulatorClock.h"

#include <atomic>
#include <chrono>

namespace PFE {

namespace {

std::int64_t hostMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<CEmulatorClock::Source> s_source{&hostMicroseconds};

}  // namespace

std::int64_t CEmulatorClock::nowMicroseconds()
{
    return s_source.load(std::memory_order_acquire)();
}

void CEmulatorClock::setSource(Source source)
{
    // Release pairs with the acquire in nowMicroseconds: what the caller prepared beforehand is
    // visible when its source runs.
    s_source.store(source != nullptr ? source : &hostMicroseconds, std::memory_order_release);
}

}  // namespace PFE
