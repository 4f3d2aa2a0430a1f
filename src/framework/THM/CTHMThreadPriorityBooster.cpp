/*
 * Looks up a thread's configured OS priority through the thread manager and records both.
 */
#include "framework/THM/CTHMThreadPriorityBooster.h"

#include "framework/OXF/OMThread.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"

namespace THM {

CTHMThreadPriorityBooster::CTHMThreadPriorityBooster(OXF::OMThread* thread)
{
    setThread(thread);
}

void CTHMThreadPriorityBooster::setThread(OXF::OMThread* thread)
{
    QEL_ASSERT(thread != nullptr);
    CThreadMgr& threads = CThreadMgr::instance();
    const std::uint32_t id = thread->getOSThreadId();
    // The priority below is found by id alone, so the id must first lead back to this same thread.
    QEL_ASSERT(threads.findThread(id) == thread);
    m_thread = thread;
    m_osPriority = threads.getPriority(id);
}

}  // namespace THM
