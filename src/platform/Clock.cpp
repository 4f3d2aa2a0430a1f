/*
 * Reads steady_clock as a count of nanoseconds, which is why the frequency is the constant
 * 1'000'000'000.
 */
#include "platform/Clock.h"

#include <thread>

namespace host {

std::int64_t performanceCounter()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t performanceFrequency()
{
    return 1'000'000'000;
}

void sleepFor(Milliseconds duration)
{
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

}  // namespace host
