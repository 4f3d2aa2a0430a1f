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
        : shared_(std::make_shared<Shared>())
    {
        thread_ = std::thread([shared = shared_, period, onTick = std::move(onTick)] {
            pthread_setname_np(pthread_self(), "tick");
            auto due = std::chrono::steady_clock::now() + period;
            std::unique_lock lock(shared->mutex);
            for (;;) {
                if (shared->changed.wait_until(lock, due, [&] { return shared->stopping; })) return;
                lock.unlock();
                const bool keepGoing = onTick();
                lock.lock();
                if (!keepGoing) return;
                due += period;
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

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool stopping = false;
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
