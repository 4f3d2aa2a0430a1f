// A gate in which a test holds a handler: after block() the next handler that passes
// holdIfBlocked waits there until release(). Recording test objects derive from it and
// share its lock and condition.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class HandlerGate {
public:
    void block()
    {
        std::lock_guard lock(m_mutex);
        m_block = true;
    }
    bool waitUntilBlocked()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_blocked; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_block = false;
        }
        m_changed.notify_all();
    }

protected:
    // Called by the handler holding m_mutex.
    void holdIfBlocked(std::unique_lock<std::mutex>& lock)
    {
        if (!m_block) return;
        m_blocked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_block; });
        m_blocked = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;

private:
    bool m_block = false;
    bool m_blocked = false;
};
