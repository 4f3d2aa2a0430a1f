#include "platform/Sync.h"

#include <algorithm>

#include "platform/TimedWait.h"

namespace host {

Semaphore::Semaphore(std::int32_t initialCount, std::int32_t maximumCount)
    : maximum_(std::max<std::int32_t>(maximumCount, 1))
{
    count_ = std::clamp<std::int32_t>(initialCount, 0, maximum_);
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
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void EventFlag::reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool EventFlag::wait(Milliseconds limit)
{
    std::unique_lock lock(mutex_);
    if (!waitWithLimit(changed_, lock, limit, [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
}

}  // namespace host
