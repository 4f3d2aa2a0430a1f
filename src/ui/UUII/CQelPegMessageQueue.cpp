#include "ui/UUII/CQelPegMessageQueue.h"

#include "ui/UUII/CUUIWinThread.h"

namespace UUII {

void CQelPegMessageQueue::Push(const PegMessage& mesg)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) thread->pushPegMessage(mesg);
}

bool CQelPegMessageQueue::Pop(PegMessage& mesg)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) {
        thread->runEventLoop(&mesg);
    } else {
        mesg = CUUIWinThread::exitMessage();
    }
    return true;
}

void CQelPegMessageQueue::Fold(const PegMessage& mesg)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) thread->foldPegMessage(mesg);
}

void CQelPegMessageQueue::Purge(PegThing* thing)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) thread->purgePegMessages(thing);
}

}  // namespace UUII
