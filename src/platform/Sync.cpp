/*
 * Builds the blocking primitives from a standard mutex, a condition variable and a POSIX
 * semaphore. The recursive mutex adds an owner and a depth to the spinning one. In the event flag
 * signalled_ alone decides whether a wait succeeds, and the semaphore merely wakes sleepers to
 * look at it.
 */
#include "platform/Sync.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/TimedWait.h"

namespace host {

Semaphore::Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
    : maximum_(std::max<std::int32_t>(maximumCount, 1))
{
    // Set here and not in the initializer list, because count_ is declared before maximum_ and
    // would be initialized from it too early. Semaphore(5, 3) starts at 3.
    count_ = std::clamp<std::int32_t>(initialCount, 0, maximum_);
}

namespace {

// Tries before sleeping: a few microseconds.
constexpr int kLockTries = 100;

}  // namespace

void ShortMutex::lock()
{
    bool taken = mutex_.try_lock();
    for (int i = 0; !taken && i < kLockTries; ++i) {
        relax();
        taken = mutex_.try_lock();
    }
    if (!taken) mutex_.lock();
}

bool RecursiveMutex::lockAgain(std::thread::id self)
{
    if (owner_.load(std::memory_order_relaxed) != self) return false;
    ++depth_;
    return true;
}

void RecursiveMutex::own(std::thread::id self)
{
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

void RecursiveMutex::lock()
{
    const std::thread::id self = std::this_thread::get_id();
    if (lockAgain(self)) return;
    mutex_.lock();
    own(self);
}

bool RecursiveMutex::try_lock()
{
    const std::thread::id self = std::this_thread::get_id();
    if (lockAgain(self)) return true;
    if (!mutex_.try_lock()) return false;
    own(self);
    return true;
}

void RecursiveMutex::unlock()
{
    // Must be called by the owner; after two locks the first unlock leaves depth 1 and keeps the
    // mutex.
    if (--depth_ != 0) return;
    // Cleared while the mutex is still held; later it could wipe out the id of the next owner.
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
}

bool Semaphore::signal()
{
    {
        std::lock_guard lock(mutex_);
        if (count_ >= maximum_) return false;
        ++count_;
    }
    changed_.notify_one();
    return true;
}

bool Semaphore::wait(Milliseconds limit)
{
    std::unique_lock lock(mutex_);
    if (!waitWithLimit(changed_, lock, limit, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

EventFlag::EventFlag()
{
    sem_init(&wakeUps_, 0, 0);
}

EventFlag::~EventFlag()
{
    sem_destroy(&wakeUps_);
}

void EventFlag::signal()
{
    if (signalled_.exchange(1) == 0) sem_post(&wakeUps_);
}

void EventFlag::reset()
{
    // A flag that is not set is left alone: no write to the line the signaller uses.
    if (signalled_.load(std::memory_order_relaxed) != 0) signalled_.store(0);
}

bool EventFlag::wait(Milliseconds limit)
{
    // Taking the flag here leaves the signal's semaphore count behind, so a later sleep may wake
    // once for nothing and loop.
    if (signalled_.exchange(0) != 0) return true;
    if (limit != forever && limit.count() <= 0) return false;
    if (limit == forever) return sleep(nullptr);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The nanoseconds may pass one second: 1500 ms from x.7 s gives 1,200,000,000, so 1 + 1
    // seconds are added and 200,000,000 ns remain.
    const std::int64_t ns = deadline.tv_nsec + std::int64_t{limit.count() % 1000} * 1'000'000;
    deadline.tv_sec += static_cast<time_t>(limit.count() / 1000 + ns / 1'000'000'000);
    deadline.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return sleep(&deadline);
}

bool EventFlag::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    if (signalled_.exchange(0) != 0) return true;
    // The steady clock is CLOCK_MONOTONIC.
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    // A negative time would make an invalid timespec, whose error is not the timeout that ends the
    // loop in sleep.
    if (ns <= 0) return false;
    const timespec until{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    return sleep(&until);
}

bool EventFlag::sleep(const timespec* deadline)
{
    for (;;) {
        const int woken = deadline == nullptr ? sem_wait(&wakeUps_) : sem_clockwait(&wakeUps_, CLOCK_MONOTONIC, deadline);
        // Looked at before the timeout, so a signal that arrives just at the deadline still
        // counts. After an interruption the loop resumes with the same absolute deadline.
        if (signalled_.exchange(0) != 0) return true;
        if (woken != 0 && errno == ETIMEDOUT) return false;
    }
}

}  // namespace host
