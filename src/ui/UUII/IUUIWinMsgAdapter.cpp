/*
 * Default behaviour for a host adapter: redraws flush the kit's pending area, waiting is left to
 * the queue, and a shutdown token is dropped without further work.
 */
#include "ui/UUII/IUUIWinMsgAdapter.h"

#include "framework/OXF/OMEventQueue.h"
#include "ui/UIF/CUIFPendingArea.h"

namespace UUII {

IUUIWinMsgAdapter::~IUUIWinMsgAdapter() = default;

void IUUIWinMsgAdapter::copyScreenToClipboard() {}

void IUUIWinMsgAdapter::prepareTerminate(SYMI::CConfirmationTokenPtr token)
{
    token = nullptr;
}

void IUUIWinMsgAdapter::wakeUp() {}

void IUUIWinMsgAdapter::flushDrawing()
{
    UIF::CUIFPendingArea::flushInvalidArea();
}

void IUUIWinMsgAdapter::waitForEvents(OXF::OMEventQueue& queue)
{
    queue.pend();
}

}  // namespace UUII
