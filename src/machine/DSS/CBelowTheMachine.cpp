/*
 * Passes a caller's job to a worker thread through one pointer: setting it posts the job, and its
 * return to null tells the caller that the job has run.
 */
#include "machine/DSS/CBelowTheMachine.h"

#include "machine/DSS/CDisplaySnapShot.h"

namespace DSS {

CBelowTheMachine::CBelowTheMachine() : m_thread([this] { loop(); }) {}

CBelowTheMachine::~CBelowTheMachine()
{
    {
        std::lock_guard lock(m_mutex);
        m_ends = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CBelowTheMachine::run(const std::function<void()>& job)
{
    std::unique_lock lock(m_mutex);
    // The caller's function need not be copied, since run returns only after loop has dropped the
    // pointer.
    m_job = &job;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_job == nullptr; });
}

void CBelowTheMachine::loop()
{
    CDisplaySnapShot::yieldToTheMachine();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_job != nullptr || m_ends; });
        if (m_job == nullptr) return;
        const std::function<void()>& job = *m_job;
        lock.unlock();
        job();
        lock.lock();
        m_job = nullptr;
        m_changed.notify_all();
    }
}

}  // namespace DSS
