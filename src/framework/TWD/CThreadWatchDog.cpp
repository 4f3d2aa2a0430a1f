/*
 * Keeps a parasite for each watched worker thread and reports those whose thread has missed its
 * deadline. The list owns its parasites, and m_position is the index of the next one to test; a
 * position equal to the list's size means that no round is running. addThreads starts a round,
 * checkNext moves it on and stopAll ends it. A parasite must have stopped before it is destroyed,
 * here or in removeWorkingThread.
 */
#include "framework/TWD/CThreadWatchDog.h"

#include <algorithm>
#include <string>

#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IWorkingThread.h"
#include "framework/TWD/CThreadParasite.h"
#include "framework/TWD/TraceChannel.h"

namespace TWD {

CThreadWatchDog::CThreadWatchDog(OXF::OMThread* ownerThread) : m_ownerThread(ownerThread)
{
    QEL_ASSERT(ownerThread != nullptr);
}

CThreadWatchDog::~CThreadWatchDog()
{
    for (CThreadParasite* parasite : m_parasites) {
        QEL_ASSERT(parasite->isStopped());
        parasite->destroy();
    }
}

void CThreadWatchDog::addThreads(std::uint32_t deadlineMs, std::uint32_t priorityLimit,
                                 const SYMI::CConfirmationTokenPtr&)
{
    for (THMI::IWorkingThread* thread : THM::CThreadMgr::instance().getWorkingThreads(priorityLimit)) {
        m_parasites.push_back(new CThreadParasite(thread, deadlineMs));
    }
    m_position = 0;
}

bool CThreadWatchDog::test(const CThreadParasite& parasite) const
{
    if (parasite.isAlive()) return true;
    QEL_TRACE(TWD::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The thread '",
              THM::CThreadMgr::instance().getThreadName(parasite.getWatchedThreadId()), "' has missed his deadline");
    return false;
}

bool CThreadWatchDog::checkNext()
{
    // Covers the empty list too, so the modulo below never divides by zero.
    if (m_position >= m_parasites.size()) return true;
    const bool alive = test(*m_parasites[m_position]);
    m_position = (m_position + 1) % m_parasites.size();
    return alive;
}

bool CThreadWatchDog::checkAll()
{
    bool alive = true;
    // test stands first in the expression, so every late thread gets its Error line even after an
    // earlier one has failed.
    for (const CThreadParasite* parasite : m_parasites) alive = test(*parasite) && alive;
    return alive;
}

void CThreadWatchDog::markAllAlive()
{
    for (CThreadParasite* parasite : m_parasites) parasite->markAlive();
}

void CThreadWatchDog::stopAll(const SYMI::CConfirmationTokenPtr& token)
{
    for (CThreadParasite* parasite : m_parasites) {
        const bool sent = parasite->send(new evTWDStop(token));
        QEL_ASSERT(sent);
    }
    // From here on checkNext returns true without testing, until addThreads sets the position back
    // to 0.
    m_position = m_parasites.size();
}

void CThreadWatchDog::onNewWorkingThread(const THMI::IWorkingThread& thread)
{
    std::string name;
    thread.getName(name);
    QEL_TRACE(TWD::traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "New WorkingThread: ", name);
}

void CThreadWatchDog::removeWorkingThread(const THMI::IWorkingThread& thread)
{
    const auto found = std::find_if(m_parasites.begin(), m_parasites.end(), [&](const CThreadParasite* parasite) {
        return parasite->getWatchedThread() == thread.getThread();
    });
    if (found == m_parasites.end()) return;
    CThreadParasite* parasite = *found;
    QEL_ASSERT(parasite->isStopped());
    const std::size_t index = static_cast<std::size_t>(found - m_parasites.begin());
    // Must be read before the erase, because the size it compares with shrinks by one.
    const bool atEnd = m_position >= m_parasites.size();
    m_parasites.erase(found);
    // The round goes on with the parasite that came after the removed one.
    if (atEnd) {
        m_position = m_parasites.size();
    } else {
        // With the position at 3, removing index 1 moves it to 2, still the same parasite;
        // removing the last entry while the position is on it wraps to 0.
        if (index < m_position) --m_position;
        if (m_position >= m_parasites.size()) m_position = 0;
    }
    parasite->destroy();
}

}  // namespace TWD
