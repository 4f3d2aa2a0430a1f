// The batch sizes of the dispatch benchmarks and the atomic counters their sides meet on.
#pragma once

#include <atomic>

inline constexpr int kBatch = 1000;       // items in flight per throughput iteration
inline constexpr int kRoundTrips = 1000;  // round trips per latency iteration

// A counter on a cache line of its own: the side that counts touches nothing the other side reads.
struct alignas(64) LineCounter : std::atomic<int> {
    LineCounter() : std::atomic<int>(0) {}
};

inline void waitFor(std::atomic<int>& counter, int target)
{
    for (int seen = counter.load(); seen < target; seen = counter.load()) counter.wait(seen);
}

// Wakes the waiter only when a batch is complete, so both sides pay for the work, not the count.
inline void bump(std::atomic<int>& counter, int batch)
{
    if ((counter.fetch_add(1) + 1) % batch == 0) counter.notify_one();
}
