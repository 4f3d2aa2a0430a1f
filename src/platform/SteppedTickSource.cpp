/*
 * Runs periodic callbacks against a clock that stands still until advance or advanceLate moves it.
 * startPeriodic lists an entry that the returned timer shares; run keeps picking the entry due
 * earliest, marks its tick served and calls back without the lock, until nothing more is due by
 * the target time.
 */
#include "platform/SteppedTickSource.h"

#include <algorithm>
#include <atomic>

namespace host {

// All but stopped under the source's lock.
struct SteppedTickSource::Entry {
    std::chrono::milliseconds period;
    std::chrono::milliseconds start;
    // The earliest tick asked for since the last callback began; the first one at the start.
    std::uint64_t asked = 1;
    std::uint64_t served = 0;
    bool resting = false;
    Callback onTick;
    std::atomic<bool> stopped{false};

    // A resting entry with nothing asked for yields TickTimer::never, which run rules out before
    // due() would multiply it.
    std::uint64_t next() const { return resting ? asked : served + 1; }
    std::chrono::milliseconds due() const { return start + period * static_cast<std::int64_t>(next()); }
};

class SteppedTickSource::Timer final : public TickTimer {
public:
    Timer(SteppedTickSource& source, std::shared_ptr<Entry> entry) : source_(source), entry_(std::move(entry)) {}
    ~Timer() override { stop(); }
    void stop() override { entry_->stopped = true; }

    std::uint64_t elapsed() const override
    {
        std::lock_guard lock(source_.mutex_);
        return static_cast<std::uint64_t>((source_.now_ - entry_->start) / entry_->period);
    }
    std::uint64_t served() const override
    {
        std::lock_guard lock(source_.mutex_);
        return entry_->served;
    }
    void rest() override
    {
        std::lock_guard lock(source_.mutex_);
        // The first tick still comes, since asked starts at 1; once a callback has begun, the next
        // one needs a callAt.
        entry_->resting = true;
    }
    void callAt(std::uint64_t tick) override
    {
        std::lock_guard lock(source_.mutex_);
        // The earliest request wins, and a served tick cannot come again: with 4 served, callAt(2)
        // asks for tick 5.
        entry_->asked = std::min(entry_->asked, std::max(tick, entry_->served + 1));
    }

private:
    SteppedTickSource& source_;
    std::shared_ptr<Entry> entry_;
};

std::unique_ptr<TickTimer> SteppedTickSource::startPeriodic(std::chrono::milliseconds period, Callback onTick)
{
    auto entry = std::make_shared<Entry>();
    // A period of zero would make elapsed() divide by zero.
    entry->period = std::max(period, std::chrono::milliseconds(1));
    entry->onTick = std::move(onTick);
    std::lock_guard lock(mutex_);
    entry->start = now_;
    entries_.push_back(entry);
    return std::make_unique<Timer>(*this, std::move(entry));
}

void SteppedTickSource::advance(std::chrono::milliseconds by)
{
    run(by, false);
}

void SteppedTickSource::advanceLate(std::chrono::milliseconds by)
{
    run(by, true);
}

void SteppedTickSource::run(std::chrono::milliseconds by, bool late)
{
    std::unique_lock lock(mutex_);
    const auto target = now_ + by;
    // With a 10 ms period from 0 and a move of 35 ms, advance runs ticks 1, 2 and 3 at 10, 20 and
    // 30; advanceLate runs all three at 35.
    if (late) now_ = target;
    for (;;) {
        std::erase_if(entries_, [](const auto& entry) { return entry->stopped.load(); });
        std::shared_ptr<Entry> next;
        for (const auto& entry : entries_) {
            if (entry->next() != TickTimer::never && (!next || entry->due() < next->due())) next = entry;
        }
        if (!next || next->due() > target) break;
        // A late tick (asked for after its time) comes at once.
        now_ = std::max(now_, next->due());
        // Both are set before the call, so that a callAt made inside the callback is kept.
        next->served = next->next();
        next->asked = TickTimer::never;
        ++callbacks_;
        // The callback may use its timer or start another, which takes this lock; next keeps the
        // entry alive meanwhile.
        lock.unlock();
        const bool keepGoing = next->onTick();
        lock.lock();
        if (!keepGoing) next->stopped = true;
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

std::size_t SteppedTickSource::callbacks() const
{
    std::lock_guard lock(mutex_);
    return callbacks_;
}

}  // namespace host
