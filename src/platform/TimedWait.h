// Waits on a condition variable until a predicate holds or a limit in milliseconds runs out;
// shared by the blocking primitives of the host layer.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/Clock.h"

namespace host {

// True when the predicate holds (at once or within the limit); `forever` waits without limit.
template <class Predicate>
bool waitWithLimit(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Milliseconds limit,
                   Predicate predicate)
{
    if (limit == forever) {
        cv.wait(lock, predicate);
        return true;
    }
    if (limit.count() <= 0) return predicate();
    return cv.wait_until(lock, std::chrono::steady_clock::now() + limit, predicate);
}

}  // namespace host
