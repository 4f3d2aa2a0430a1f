/*
 * Finds the framework thread that belongs to the calling OS thread, and reads thread priorities,
 * both by asking the thread manager.
 */
#include "messaging/MSGI/ThreadLookup.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/THM/CThreadMgr.h"

namespace MSGI {

OXF::OMThread* findCallingWorkerThread()
{
    if (!THM::CThreadMgr::exists()) return nullptr;
    OXF::OMThread* thread = THM::CThreadMgr::instance().findThread(OXF::getOSFactory()->getCurrentThreadId());
    return thread == OXF::getMainThread() ? nullptr : thread;
}

std::int32_t getThreadPriority(const OXF::OMThread& thread)
{
    // Needs an existing thread manager: unlike the lookup above, this does not check for one.
    return THM::CThreadMgr::instance().getPriority(thread.getOSThreadId());
}

}  // namespace MSGI
