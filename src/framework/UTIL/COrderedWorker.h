// A thread of its own that runs jobs one at a time, in the order they were posted, for work
// that must not hold a thread the watchdog watches (a file written with a sync to disk). Each
// posted job has a ticket, 1 upwards; awaitUpTo returns once the jobs up to a ticket are done.
// stop (and the destructor) takes no more jobs, runs those queued and ends the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace UTIL {

class COrderedWorker {
public:
    // The thread is named for the host's tools.
    explicit COrderedWorker(const char* threadName);
    ~COrderedWorker();
    COrderedWorker(const COrderedWorker&) = delete;
    COrderedWorker& operator=(const COrderedWorker&) = delete;

    // The job's ticket; 0, and the job dropped, once the worker stops.
    std::uint64_t post(std::function<void()> job);
    // The ticket of the last job posted (0 before the first).
    std::uint64_t lastTicket() const;
    // Returns once every job up to the ticket is done.
    void awaitUpTo(std::uint64_t ticket);
    bool isOnWorker() const { return std::this_thread::get_id() == m_thread.get_id(); }
    // Takes no more jobs, runs those queued and ends the thread; harmless when stopped. Not on
    // the worker itself.
    void stop();

private:
    void work();

    mutable std::mutex m_lock;
    std::condition_variable m_queued;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_jobs;
    std::uint64_t m_posted = 0;
    std::uint64_t m_finished = 0;
    bool m_going = false;
    std::thread m_thread;
};

}  // namespace UTIL
