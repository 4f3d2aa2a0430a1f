/*
 * Runs posted jobs on one thread, in order. post queues a job under m_lock and wakes work, which
 * counts each finished job and wakes those in awaitUpTo. As jobs finish in ticket order,
 * m_finished is also the highest ticket done.
 */
#include "framework/UTIL/COrderedWorker.h"

#include <string>

#include "framework/TCSI/Assertion.h"
#include "platform/Thread.h"

namespace UTIL {

COrderedWorker::COrderedWorker(const char* threadName)
    : m_thread([this, name = std::string(threadName)] {
          host::setThreadName(host::currentThreadId(), name);
          work();
      })
{
}

COrderedWorker::~COrderedWorker()
{
    stop();
}

std::uint64_t COrderedWorker::post(std::function<void()> job)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_going) return 0;
        m_jobs.push_back(std::move(job));
        ticket = ++m_posted;
    }
    m_queued.notify_one();
    return ticket;
}

std::uint64_t COrderedWorker::lastTicket() const
{
    std::lock_guard lock(m_lock);
    return m_posted;
}

void COrderedWorker::awaitUpTo(std::uint64_t ticket)
{
    std::unique_lock lock(m_lock);
    m_done.wait(lock, [&] { return m_finished >= ticket; });
}

void COrderedWorker::stop()
{
    // The worker cannot join itself.
    QEL_ASSERT(!isOnWorker());
    {
        std::lock_guard lock(m_lock);
        m_going = true;
    }
    m_queued.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void COrderedWorker::work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_queued.wait(lock, [this] { return m_going || !m_jobs.empty(); });
        // Reached with an empty queue only when stopping, so queued jobs still run first.
        if (m_jobs.empty()) return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Running the job unlocked lets others, and the job itself, post meanwhile.
        lock.unlock();
        job();
        // Frees what the job captured before the job counts as done.
        job = nullptr;
        lock.lock();
        ++m_finished;
        m_done.notify_all();
    }
}

}  // namespace UTIL
