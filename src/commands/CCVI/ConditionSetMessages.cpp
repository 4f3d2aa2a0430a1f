/*
 * Holds the out-of-class definitions of the set messages, whose behaviour is inline in the class
 * templates.
 */
#include "commands/CCVI/ConditionSetMessages.h"

namespace CCVI {

QEL_DEFINE_MESSAGE(CMsgCCVConditionSetResult);
QEL_DEFINE_MESSAGE(CMsgCCVCheckConditionSet);
QEL_DEFINE_MESSAGE(CMsgCCVCheckAndAssertConditionSet);
QEL_DEFINE_MESSAGE(CMsgCCVIgnoreConditionSet);
QEL_DEFINE_MESSAGE(CMsgCCVConditionSetUserCancelled);

}  // namespace CCVI
