#include "ui/UUII/CQelPegMessageQueue.h"

#include "ui/UUII/CUUIWinThread.h"

namespace UUII {

namespace {

// Only the window thread pops and handles the kit's messages.
thread_local bool t_handlingToolInput = false;

}  // namespace

bool CQelPegMessageQueue::isHandlingToolInput()
{
    return t_handlingToolInput;
}

void CQelPegMessageQueue::Push(const PegMessage& mesg)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) thread->pushPegMessage(mesg);
}

bool CQelPegMessageQueue::Pop(PegMessage& mesg)
{
    if (CUUIWinThread* thread = CUUIWinThread::findInstance()) {
        // What the window's own events do while the loop runs is the person's.
        t_handlingToolInput = false;
        thread->runEventLoop(&mesg);
        t_handlingToolInput = mesg.lUserData[0] == toolInputMark &&
                              (mesg.wType == PM_LBUTTONDOWN || mesg.wType == PM_LBUTTONUP || mesg.wType == PM_POINTER_MOVE);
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
