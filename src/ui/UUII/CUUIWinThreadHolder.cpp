/*
 * Gives out the window thread until the first end request sets a flag that is never cleared.
 */
#include "ui/UUII/CUUIWinThreadHolder.h"

#include "ui/UUII/CUUIWinThread.h"

namespace UUII {

OXF::OMThread* CUUIWinThreadHolder::getWindowThread()
{
    if (m_ended.load()) return nullptr;
    return CUUIWinThread::getInstance();
}

void CUUIWinThreadHolder::endWindowThread()
{
    if (m_ended.exchange(true)) return;
    // Shut-down does not make a thread just to end it.
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) thread->terminateWinThread();
}

}  // namespace UUII
