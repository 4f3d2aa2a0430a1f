/*
 * Checks that the performance counter reports a frequency of one tick per nanosecond and advances
 * at least as far as a sleep lasts.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Clock.h"

using namespace std::chrono_literals;

TEST(ClockTest, PerformanceCounterFollowsSleepsAtItsFrequency)
{
    const std::int64_t start = host::performanceCounter();
    host::sleepFor(20ms);
    const std::int64_t end = host::performanceCounter();
    EXPECT_EQ(host::performanceFrequency(), 1'000'000'000);
    // A fiftieth of the frequency is 20,000,000 ticks, the 20 ms slept; there is no upper bound
    // because a sleep may last longer.
    EXPECT_GE(end - start, host::performanceFrequency() / 50);
}
