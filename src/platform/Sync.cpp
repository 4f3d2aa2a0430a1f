#include "platform/Sync.h"

#include <algorithm>

#include "platform/TimedWait.h"

namespace host {

Semaphore::Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
    : maximum_(std::max<std::int32_t>(maximumCount, 1))
{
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
    if (--depth_ != 0) return;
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

void EventFlag::signal()
{
    if (signalled_.exchange(true)) return;
    // A waiter registers before it looks at the flag, so either it sees the flag or it is
    // counted here; the lock orders the notification after its check.
    if (waiters_.load() == 0) return;
    { std::lock_guard lock(mutex_); }
    changed_.notify_one();
}

void EventFlag::reset()
{
    // A flag that is not set is left alone: no write to the line the signaller uses.
    if (signalled_.load(std::memory_order_relaxed)) signalled_.store(false);
}

bool EventFlag::wait(Milliseconds limit)
{
    if (signalled_.exchange(false)) return true;
    waiters_.fetch_add(1);
    bool taken = false;
    {
        std::unique_lock lock(mutex_);
        taken = waitWithLimit(changed_, lock, limit, [this] { return signalled_.exchange(false); });
    }
    waiters_.fetch_sub(1);
    return taken;
}

}  // namespace host
