// A one-shot signal between threads: one thread waits until another reports that a piece
// of work it handed over is done.
#pragma once

#include <condition_variable>
#include <mutex>

namespace UTIL {

class CCompletion {
public:
    // Notifies under the lock: the waiter may destroy the completion as soon as it wakes.
    void signal()
    {
        std::lock_guard lock(m_lock);
        m_done = true;
        m_signal.notify_all();
    }

    // Returns once signal has been called (at once when it was called before).
    void wait()
    {
        std::unique_lock lock(m_lock);
        m_signal.wait(lock, [this] { return m_done; });
    }

    bool isDone()
    {
        std::lock_guard lock(m_lock);
        return m_done;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_done = false;
};

}  // namespace UTIL
