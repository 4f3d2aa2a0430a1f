// The baseline of the dispatch benchmarks: a worker thread running std::functions from a
// deque under a mutex, woken through a condition variable.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class PlainQueue {
public:
    PlainQueue()
        : worker_([this] {
              std::unique_lock lock(mutex_);
              for (;;) {
                  changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                  if (jobs_.empty()) return;
                  std::function<void()> job = std::move(jobs_.front());
                  jobs_.pop_front();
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
    std::thread worker_;
};
