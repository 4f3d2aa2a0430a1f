/*
 * Hands each new message to sendOnBus, which deletes it without a bus.
 */
#include "ui/UICUtil/CUIActionEnterInitialMode.h"

#include "messaging/MSBI/RunModeMessages.h"

namespace UICUtil {

void CUIActionEnterInitialMode::execute(float)
{
    sendOnBus(new MSBI::CMsgEnterInitialMode);
}

}  // namespace UICUtil
