// Test helpers: the OS service installed for one test, running a body on threads, and the
// copy-and-release stress of the counted pointers.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "support/ScopedOSService.h"

// Runs body(threadIndex) on count threads at once and joins them.
inline void runOnThreads(int count, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
    for (auto& t : threads) t.join();
}

// Hands each of eight threads its own copy of origin (origin itself is cleared); each copies
// its pointer 100,000 times and then drops it, so the last release happens on a worker.
template <class Ptr>
void copyAndReleaseOnEightThreads(Ptr& origin)
{
    std::vector<Ptr> own(8, origin);
    origin = nullptr;
    runOnThreads(8, [&](int t) {
        for (int i = 0; i < 100'000; ++i) {
            Ptr copy(own[t]);
            Ptr second;
            second = copy;
        }
        own[t] = nullptr;
    });
}
