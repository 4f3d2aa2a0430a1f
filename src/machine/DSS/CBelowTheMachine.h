// A thread of its own below the machine's threads that runs one job at a time for a caller that
// waits: the snapshot worker's compression. A busy host may keep this thread from running for
// long; so its jobs take no lock that a thread of the machine takes (the link's, a queue's, the
// trace's, the timers'), and only the caller waits for them.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace DSS {

class CBelowTheMachine {
public:
    // Starts the thread, which lowers its own priority (CDisplaySnapShot::yieldToTheMachine).
    CBelowTheMachine();
    // Ends the thread after the job it runs.
    ~CBelowTheMachine();
    CBelowTheMachine(const CBelowTheMachine&) = delete;
    CBelowTheMachine& operator=(const CBelowTheMachine&) = delete;

    // Runs the job on the thread; returns when it has run. One caller at a time.
    void run(const std::function<void()>& job);

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_job = nullptr;
    bool m_ends = false;
    std::thread m_thread;
};

}  // namespace DSS
