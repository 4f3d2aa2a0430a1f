/*
 * Calls registerClass on the seven messages and five commands of the fabric feed Y, one line per
 * class.
 */
#include "interfaces/FFYI/Registrations.h"

#include "interfaces/FFYI/FabricFeedYCommands.h"
#include "interfaces/FFYI/FabricFeedYMessages.h"

namespace FFYI {

// A class added to FFYI needs its own line here, since nothing in this function finds classes by
// itself.
void registerFFYIClasses()
{
    CMsgFFYCalibrate::registerClass();
    CMsgFFYStepperStrategy::registerClass();
    CMsgFFYSetMaxTraversingRangeMm::registerClass();
    CMsgFFYSetWorkFeedMm::registerClass();
    CMsgFFYSetCurrent::registerClass();
    CMsgFFYMoveToPositionSteps::registerClass();
    CMsgFFYWorkFeedStateChanged::registerClass();
    CCmdFFYIsReverseFeed::registerClass();
    CCmdFFYPushPosition::registerClass();
    CCmdFFYPopPosition::registerClass();
    CCmdFFYMoveToVariableMm::registerClass();
    CCmdFFYWorkFeedMmToVariable::registerClass();
}

}  // namespace FFYI
