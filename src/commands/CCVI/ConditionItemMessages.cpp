/*
 * Gates the delivery of condition item messages: a message whose index names no item is refused
 * before the base delivery, and a violation must also pass its item's report limit. The index test
 * comes first, so an unknown item never reaches the limit.
 */
#include "commands/CCVI/ConditionItemMessages.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"

namespace CCVI {

QEL_DEFINE_MESSAGE_POOL(CMsgCCVConditionItemViolated, 64);
QEL_DEFINE_MESSAGE_POOL(CMsgCCVConditionItemUserConfirmed, 32);
QEL_DEFINE_MESSAGE_POOL(CMsgCCVConditionItemUserCancelled, 32);

bool CMsgCCVConditionItemViolated::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    if (!namesItem()) return false;
    if (!CMsgCCVConditionItemStateChanged::takeViolationReport(getConditionItem())) return false;
    return IMessage::deliver(receivers, addressee);
}

bool CMsgCCVConditionItemUserConfirmed::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    return namesItem() && IMessage::deliver(receivers, addressee);
}

bool CMsgCCVConditionItemUserCancelled::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    return namesItem() && IMessage::deliver(receivers, addressee);
}

}  // namespace CCVI
