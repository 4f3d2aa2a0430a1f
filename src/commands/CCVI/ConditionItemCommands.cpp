/*
 * Runs the commands that ask about a condition item or wait for its confirmation. The two state
 * commands share CItemStateCmd::execute() and differ only in holds(), so they finish at once. The
 * waiting command only subscribes in execute() and finishes later, from whichever answer handler
 * gets a message for its item.
 */
#include "commands/CCVI/ConditionItemCommands.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "serialisation/SERI/Serialize.h"

namespace CCVI {

void CConditionItemCmd::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ConditionItemName", m_conditionItemName);
}

std::int32_t CConditionItemCmd::lookUpItem()
{
    const std::int32_t item = conditionItemFromName(m_conditionItemName);
    if (item == kNoConditionItem) trace("Invalid ConditionItemName!", 2);
    return item;
}

void CItemStateCmd::execute()
{
    const std::int32_t item = lookUpItem();
    // The name is tested first, so holds() is not asked about an invalid item.
    if (item != kNoConditionItem && holds(item)) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

bool CCmdCCVConditionItemIsFulfilled::holds(std::int32_t item) const
{
    return CMsgCCVConditionItemStateChanged::isFulfilled(item);
}

bool CCmdCCVIsConditionItemObserved::holds(std::int32_t item) const
{
    return CMsgCCVConditionItemStateChanged::isObserved(item);
}

void CCmdCCVWaitOnUserConfirmation::execute()
{
    if (lookUpItem() == kNoConditionItem) {
        notifyFailed();
        return;
    }
    // Both answers are awaited together, since either one can end the command.
    m_confirmed.subscribe();
    m_cancelled.subscribe();
}

void CCmdCCVWaitOnUserConfirmation::doTerminate()
{
    m_confirmed.unsubscribe();
    m_cancelled.unsubscribe();
}

void CCmdCCVWaitOnUserConfirmation::onConfirmed(const CMsgCCVConditionItemUserConfirmed& answer)
{
    // Answers for other items are ignored and the wait goes on.
    if (!isRunning() || answer.getConditionItem() != conditionItemFromName(m_conditionItemName)) return;
    m_confirmed.unsubscribe();
    notifySuccessful();
}

void CCmdCCVWaitOnUserConfirmation::onCancelled(const CMsgCCVConditionItemUserCancelled& answer)
{
    if (!isRunning() || answer.getConditionItem() != conditionItemFromName(m_conditionItemName)) return;
    m_cancelled.unsubscribe();
    notifyFailed();
}

}  // namespace CCVI
