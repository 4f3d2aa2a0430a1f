/*
 * Event pools, and the two destructors that free what an undelivered event still owns; a handler
 * that keeps the adapter or node must therefore clear the event's pointer before the event goes.
 */
#include "ui/UUII/UUIIEvents.h"

#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/IUUIWinMsgAdapter.h"

namespace UUII {

QEL_DEFINE_POOL(CPegMessage, 500);
QEL_DEFINE_POOL(evUUIStartWinLoop, 8);
QEL_DEFINE_POOL(evUUIPegMessage, 500);
QEL_DEFINE_POOL(evUUITerminateWinLoop, 8);
QEL_DEFINE_POOL(evUUIPrepareTerminateWinLoop, 8);
QEL_DEFINE_POOL(evUUIRun, 16);

evUUIStartWinLoop::evUUIStartWinLoop(IUUIWinMsgAdapter* adapter, SYMI::CConfirmationTokenPtr token)
    : adapter(adapter), token(std::move(token))
{
}

evUUIStartWinLoop::~evUUIStartWinLoop()
{
    delete adapter;
}

evUUIPegMessage::~evUUIPegMessage()
{
    if (node) CUUIWinThread::releaseNode(node);
}

}  // namespace UUII
