/*
 * Registers nine thread-tension messages, then the five commands, each through its own static
 * call. A class left out of this list cannot be created by name from a script, so a new message or
 * command needs a line here as well.
 */
#include "interfaces/TTAI/Registrations.h"

#include "interfaces/TTAI/ThreadTensionCommands.h"
#include "interfaces/TTAI/ThreadTensionMessages.h"

namespace TTAI {

void registerTTAIClasses()
{
    CMsgTTAStepperCalibrate::registerClass();
    CMsgTTAStepperMoveToRegulatorPosition::registerClass();
    CMsgTTAStepperMoveToPosition::registerClass();
    CMsgTTASetNoTension::registerClass();
    CMsgTTAResetNoTension::registerClass();
    CMsgTTASetTension::registerClass();
    CMsgTTAStepperStrategy::registerClass();
    CMsgTTAStepperMoveToTension::registerClass();
    CMsgTTAStepperStateChanged::registerClass();
    CCmdTTAStepperPushPosition::registerClass();
    CCmdTTAStepperPopPosition::registerClass();
    CCmdTTAStepperMoveToPosition::registerClass();
    CCmdTTAStepperMoveToVariable::registerClass();
    CCmdTTASetThreadTension::registerClass();
}

}  // namespace TTAI
