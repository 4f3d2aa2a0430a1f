/*
 * Holds the runner order and the walking position of the system manager. The position may stand
 * one past the last runner, where current() is null. No method takes a lock, so the list belongs
 * to a single thread.
 */
#include "system/SYM/CSubSystemList.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"
#include "system/SYM/CSubSystemRunner.h"
#include "system/SYM/TraceChannel.h"

namespace SYM {

void CSubSystemList::add(CSubSystemRunner* runner)
{
    QEL_TRACE(SYM::traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "  SubSystem: '",
              runner->getName(), "'");
    m_runners.push_back(runner);
}

bool CSubSystemList::next()
{
    if (m_position < m_runners.size()) ++m_position;
    return m_position < m_runners.size();
}

bool CSubSystemList::previous()
{
    if (m_position == 0 || m_runners.empty()) return false;
    --m_position;
    return true;
}

CSubSystemRunner* CSubSystemList::current() const
{
    return m_position < m_runners.size() ? m_runners[m_position] : nullptr;
}

bool CSubSystemList::findFirstUnresolved()
{
    for (std::size_t i = 0; i < m_runners.size(); ++i) {
        if (!m_runners[i]->isResolved()) {
            m_position = i;
            return true;
        }
    }
    return false;
}

void CSubSystemList::markCurrentResolved()
{
    // Outside the list there is no current runner and nothing is marked.
    if (CSubSystemRunner* runner = current()) runner->setResolved(true);
}

void CSubSystemList::broadcastSystemInitialized()
{
    for (CSubSystemRunner* runner : m_runners) runner->sendSystemInitialized();
}

void CSubSystemList::broadcastSystemCalibrated()
{
    for (CSubSystemRunner* runner : m_runners) runner->sendSystemCalibrated();
}

void CSubSystemList::broadcastFatalError()
{
    for (CSubSystemRunner* runner : m_runners) runner->sendFatalError();
}

bool CSubSystemList::resolveRelation(const SYMI::ISubSystemMGR* used)
{
    QEL_ASSERT(used != nullptr);
    // A look-up from elsewhere while a step of the list runs (another thread, or the manager
    // looking itself up) moves nothing.
    CSubSystemRunner* const runner = current();
    if (runner == nullptr || runner->getManager() == used) return true;
    for (std::size_t i = 0; i < m_runners.size(); ++i) m_runners[i]->setListIndex(static_cast<std::uint32_t>(i));
    const auto found = std::find_if(m_runners.begin(), m_runners.end(),
                                    [used](const CSubSystemRunner* r) { return r->getManager() == used; });
    // A manager that has no runner in this list changes nothing.
    if (found == m_runners.end()) return true;
    CSubSystemRunner* const moved = *found;
    if (moved->getListIndex() <= runner->getListIndex()) return true;
    // Behind the current runner yet already resolved means that its own look-up put the current
    // one in front of it: a cycle.
    if (moved->isResolved()) return false;
    // The erase invalidates the iterator, so the runner was saved before. With A B C D, position 1
    // and D looked up, the erase leaves A B C and the insert gives A D B C.
    m_runners.erase(found);
    m_runners.insert(m_runners.begin() + static_cast<std::ptrdiff_t>(m_position), moved);
    // Keeps the position on the same runner, B in the example, now at 2, whose done report is
    // still awaited.
    ++m_position;
    return true;
}

}  // namespace SYM
