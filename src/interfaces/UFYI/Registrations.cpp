/*
 * Calls registerClass once for each UFYI message class; a class added later needs its own line
 * here to be registered.
 */
#include "interfaces/UFYI/Registrations.h"

#include "interfaces/UFYI/UpperFeedYMessages.h"

namespace UFYI {

void registerUFYIClasses()
{
    CMsgUFYSetCurrent::registerClass();
    CMsgUFYMoveToPositionSteps::registerClass();
    CMsgUFYWorkFeedStateChanged::registerClass();
    CMsgUFYCalibrate::registerClass();
    CMsgUFYSetWorkFeedMm::registerClass();
    CMsgUFYSetMaxTraversingRangeMm::registerClass();
}

}  // namespace UFYI
