#include "platform/SteppedTickSource.h"

#include <algorithm>
#include <atomic>

namespace host {

struct SteppedTickSource::Entry {
    std::chrono::milliseconds period;
    std::chrono::milliseconds due;
    Callback onTick;
    std::atomic<bool> stopped{false};
};

class SteppedTickSource::Timer final : public TickTimer {
public:
    explicit Timer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Timer() override { stop(); }
    void stop() override { entry_->stopped = true; }

private:
    std::shared_ptr<Entry> entry_;
};

std::unique_ptr<TickTimer> SteppedTickSource::startPeriodic(std::chrono::milliseconds period, Callback onTick)
{
    auto entry = std::make_shared<Entry>();
    entry->period = std::max(period, std::chrono::milliseconds(1));
    entry->onTick = std::move(onTick);
    std::lock_guard lock(mutex_);
    entry->due = now_ + entry->period;
    entries_.push_back(entry);
    return std::make_unique<Timer>(std::move(entry));
}

void SteppedTickSource::advance(std::chrono::milliseconds by)
{
    std::unique_lock lock(mutex_);
    const auto target = now_ + by;
    for (;;) {
        std::erase_if(entries_, [](const auto& entry) { return entry->stopped.load(); });
        auto next = std::min_element(entries_.begin(), entries_.end(),
                                     [](const auto& a, const auto& b) { return a->due < b->due; });
        if (next == entries_.end() || (*next)->due > target) break;
        std::shared_ptr<Entry> entry = *next;
        now_ = entry->due;
        entry->due += entry->period;
        lock.unlock();
        const bool keepGoing = entry->onTick();
        lock.lock();
        if (!keepGoing) entry->stopped = true;
    }
    now_ = target;
}

std::chrono::milliseconds SteppedTickSource::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t SteppedTickSource::runningTimers() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->stopped.load(); }));
}

}  // namespace host
