/*
 * Makes the message and command classes of the namespace known by one explicit call for each
 * concrete class. A class added later needs its own line here. Shared bases such as CLimitingCmd
 * and the message templates have none, because they only serve as frames for the concrete classes.
 */
#include "commands/CCVI/Registrations.h"

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/CMsgCCVLimit.h"
#include "commands/CCVI/ConditionItemCommands.h"
#include "commands/CCVI/ConditionItemMessages.h"
#include "commands/CCVI/ConditionSetCommands.h"
#include "commands/CCVI/ConditionSetMessages.h"
#include "commands/CCVI/LimitCommands.h"

namespace CCVI {

void registerCCVIClasses()
{
    // Messages come first, then the commands; no call here takes a result from another.
    CMsgCCVConditionSetResult::registerClass();
    CMsgCCVCheckConditionSet::registerClass();
    CMsgCCVCheckAndAssertConditionSet::registerClass();
    CMsgCCVIgnoreConditionSet::registerClass();
    CMsgCCVConditionSetUserCancelled::registerClass();
    CMsgCCVConditionItemStateChanged::registerClass();
    CMsgCCVConditionItemViolated::registerClass();
    CMsgCCVConditionItemUserConfirmed::registerClass();
    CMsgCCVConditionItemUserCancelled::registerClass();
    CMsgCCVLimit::registerClass();
    CCmdCCVCheckAndAssertConditionSet::registerClass();
    CCmdCCVCheckConditionSet::registerClass();
    CCmdCCVConditionItemIsFulfilled::registerClass();
    CCmdCCVIsConditionItemObserved::registerClass();
    CCmdCCVWaitOnUserConfirmation::registerClass();
    CCmdCCVLimit::registerClass();
    CCmdCCVLimitVariable::registerClass();
    CCmdCCVLimitToVariable::registerClass();
}

}  // namespace CCVI
