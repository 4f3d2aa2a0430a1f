#include "platform/TickSource.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {

namespace {

class SteadyTickTimer final : public TickTimer {
public:
    SteadyTickTimer(std::chrono::milliseconds period, TickSource::Callback onTick)
        : shared_(std::make_shared<Shared>(period))
    {
        thread_ = std::thread([shared = shared_, onTick = std::move(onTick)] {
            pthread_setname_np(pthread_self(), "tick");
            std::unique_lock lock(shared->mutex);
            for (;;) {
                if (shared->stopping) return;
                const std::uint64_t tick = shared->next();
                if (tick == never) {
                    shared->changed.wait(lock);
                    continue;
                }
                const auto due = shared->start + shared->period * static_cast<std::int64_t>(tick);
                if (std::chrono::steady_clock::now() < due) {
                    // Woken early by a tick asked for sooner, or by stop: look again.
                    shared->changed.wait_until(lock, due);
                    continue;
                }
                shared->served.store(tick, std::memory_order_release);
                shared->asked = never;
                lock.unlock();
                const bool keepGoing = onTick();
                lock.lock();
                if (!keepGoing) return;
            }
        });
    }

    ~SteadyTickTimer() override { stop(); }

    void stop() override
    {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->changed.notify_all();
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    std::uint64_t elapsed() const override
    {
        const auto since = std::chrono::steady_clock::now() - shared_->start;
        return since < decltype(since)::zero() ? 0 : static_cast<std::uint64_t>(since / shared_->period);
    }

    std::uint64_t served() const override { return shared_->served.load(std::memory_order_acquire); }

    std::optional<std::chrono::steady_clock::time_point> dueTime(std::uint64_t tick) const override
    {
        return shared_->start + shared_->period * static_cast<std::int64_t>(tick);
    }

    void rest() override
    {
        std::lock_guard lock(shared_->mutex);
        shared_->resting = true;
    }

    void callAt(std::uint64_t tick) override
    {
        std::lock_guard lock(shared_->mutex);
        tick = std::max(tick, shared_->served.load(std::memory_order_relaxed) + 1);
        if (tick >= shared_->asked) return;
        const std::uint64_t before = shared_->next();
        shared_->asked = tick;
        // Wakes the thread only when it sleeps towards a later tick (or none).
        if (shared_->next() != before) shared_->changed.notify_one();
    }

private:
    struct Shared {
        explicit Shared(std::chrono::milliseconds period) : period(period) {}
        const std::chrono::milliseconds period;
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        std::mutex mutex;
        std::condition_variable changed;
        bool stopping = false;
        bool resting = false;
        // The earliest tick asked for since the last callback began (the first one is asked
        // for at the start): a timer told to rest after its first tick was taken, before
        // that callback asks for one, has none to come.
        std::uint64_t asked = 1;
        std::atomic<std::uint64_t> served{0};

        // The next tick to call back; never while resting with none asked for.
        std::uint64_t next() const { return resting ? asked : served.load(std::memory_order_relaxed) + 1; }
    };

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

class SteadyTickSource final : public TickSource {
public:
    std::unique_ptr<TickTimer> startPeriodic(std::chrono::milliseconds period, Callback onTick) override
    {
        return std::make_unique<SteadyTickTimer>(std::max(period, std::chrono::milliseconds(1)), std::move(onTick));
    }
};

std::atomic<TickSource*> installedSource{nullptr};

}  // namespace

TickSource& steadyTickSource()
{
    static SteadyTickSource source;
    return source;
}

TickSource& tickSource()
{
    TickSource* source = installedSource.load();
    return source ? *source : steadyTickSource();
}

void setTickSource(TickSource* source)
{
    installedSource.store(source);
}

}  // namespace host
