// Blocking primitives of the host: a recursive mutex, a counting semaphore and an auto-reset
// event flag, the last two with timed waits.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace host {

// One step of a spin wait: tells the processor that the thread is only polling.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A mutex for short sections: a thread that finds it taken tries again for a short while
// before it sleeps, since sleeping and waking cost far more than such a section.
class ShortMutex {
public:
    ShortMutex() = default;
    ShortMutex(const ShortMutex&) = delete;
    ShortMutex& operator=(const ShortMutex&) = delete;

    void lock();
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// The owning thread may lock it again and must unlock it as often; waits as ShortMutex does.
class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

private:
    // Counts one more lock when the calling thread already holds it.
    bool lockAgain(std::thread::id self);
    void own(std::thread::id self);

    ShortMutex mutex_;
    // Only the owner writes its own id here, so a thread reading its own id is the owner.
    std::atomic<std::thread::id> owner_{};
    std::uint32_t depth_ = 0;
};

class Semaphore {
public:
    // The count starts at initialCount and never exceeds maximumCount (at least 1).
    Semaphore(std::int32_t initialCount, std::int32_t maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Raises the count by one; false (count unchanged) when it is already at the maximum.
    bool signal();
    // Takes one count; false when none came within the limit.
    bool wait(Milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int32_t count_;
    std::int32_t maximum_;
};

// Starts unsignalled. A signal releases one waiter and clears itself; a signal with no waiter
// stays set until the next wait consumes it. Signal and reset take no lock; a waiter sleeps on a
// semaphore that a signal raises only when it sets the flag.
class EventFlag {
public:
    EventFlag();
    ~EventFlag();
    EventFlag(const EventFlag&) = delete;
    EventFlag& operator=(const EventFlag&) = delete;

    void signal();
    void reset();
    // True when the flag was (or became) signalled within the limit; the wait consumes it.
    bool wait(Milliseconds limit);
    // As wait, up to a time of the steady clock (a time passed already only looks at the flag).
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    // Sleeps on the semaphore up to the deadline (CLOCK_MONOTONIC), or without one.
    bool sleep(const timespec* deadline);

    std::atomic<std::uint32_t> signalled_{0};
    // One count per signal that set the flag; a count left by a reset only makes a waiter look
    // at the flag once more.
    sem_t wakeUps_;
};

}  // namespace host
