#include "platform/Sync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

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

namespace {

// Sleeps while the word holds the expected value, at most for the span (null: without limit);
// may return early, on a wake-up, a change of the word or a signal.
void sleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* limit)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, limit, nullptr, 0);
}

void wakeOne(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

void EventFlag::signal()
{
    if (signalled_.exchange(1) != 0) return;
    // A waiter counts itself before it looks at the flag, so either it sees the flag or it is
    // counted here and woken.
    if (waiters_.load() != 0) wakeOne(signalled_);
}

void EventFlag::reset()
{
    // A flag that is not set is left alone: no write to the line the signaller uses.
    if (signalled_.load(std::memory_order_relaxed) != 0) signalled_.store(0);
}

bool EventFlag::wait(Milliseconds limit)
{
    if (signalled_.exchange(0) != 0) return true;
    if (limit != forever && limit.count() <= 0) return false;
    const auto deadline = limit == forever ? std::chrono::steady_clock::time_point::max()
                                           : std::chrono::steady_clock::now() + limit;
    waiters_.fetch_add(1);
    bool taken = false;
    for (;;) {
        if (signalled_.exchange(0) != 0) {
            taken = true;
            break;
        }
        if (limit == forever) {
            sleepWhile(signalled_, 0, nullptr);
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec span{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        sleepWhile(signalled_, 0, &span);
    }
    waiters_.fetch_sub(1);
    return taken;
}

}  // namespace host
