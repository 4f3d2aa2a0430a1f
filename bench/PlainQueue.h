// The baseline of the dispatch benchmarks: a worker thread running std::functions from a
// deque under a mutex, woken through a condition variable, and its two benchmarks, registered
// in every benchmark program that includes this beside the program's own (throughput with 1,
// 2, 4 and 8 sender threads).
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "BenchCounters.h"
#include "Senders.h"

// Runs posted jobs one at a time, in the order they were queued, on a worker that starts in the
// constructor. Another thread or a running job may call post(), and the destructor lets the worker
// finish what is queued before it joins. The benchmarks below time batches from several senders
// and a job bouncing between two queues.
class PlainQueue {
public:
    PlainQueue()
        : worker_([this] {
              std::unique_lock lock(mutex_);
              for (;;) {
                  changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                  // An empty deque gets past the wait only when stopping, so jobs still queued run
                  // first.
                  if (jobs_.empty()) return;
                  std::function<void()> job = std::move(jobs_.front());
                  jobs_.pop_front();
                  // The job runs unlocked; otherwise its own post() to this queue would deadlock.
                  lock.unlock();
                  job();
                  lock.lock();
              }
          })
    {
    }
    ~PlainQueue()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        worker_.join();
    }
    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        changed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    // Declared last, because the thread uses the other members as soon as it starts.
    std::thread worker_;
};

inline void BM_PlainQueueThroughput(benchmark::State& state)
{
    LineCounter handled;
    PlainQueue queue;
    Senders senders(static_cast<int>(state.range(0)), [&](int, int items) {
        for (int i = 0; i < items; ++i) queue.post([&handled] { bump(handled, kBatch); });
    });
    int target = 0;
    for (auto _ : state) {
        senders.run(kBatch);
        target += kBatch;
        waitFor(handled, target);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PlainQueueThroughput)->Apply(senderCounts)->UseRealTime();

inline void BM_PlainQueueRoundTrip(benchmark::State& state)
{
    LineCounter rounds;
    PlainQueue left;
    PlainQueue right;
    int trips = 0;
    std::function<void()> atLeft;
    std::function<void()> atRight = [&] { left.post(atLeft); };
    atLeft = [&] {
        // Only left's worker touches trips, so a plain int will do. With kRoundTrips at 3, two
        // calls post back and the third resets the count and ends the round.
        if (++trips >= kRoundTrips) {
            trips = 0;
            bump(rounds, 1);
            return;
        }
        right.post(atRight);
    };
    int target = 0;
    for (auto _ : state) {
        right.post(atRight);
        waitFor(rounds, ++target);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_PlainQueueRoundTrip)->UseRealTime();
