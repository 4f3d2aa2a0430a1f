/*
 * Registers the feed X messages and commands, one explicit call per class. A class added to FFXI
 * also needs a line here, since nothing collects them automatically.
 */
#include "interfaces/FFXI/Registrations.h"

#include "interfaces/FFXI/FabricFeedXCommands.h"
#include "interfaces/FFXI/FabricFeedXMessages.h"

namespace FFXI {

void registerFFXIClasses()
{
    CMsgFFXMoveToPositionSteps::registerClass();
    CMsgFFXSetWorkFeedMm::registerClass();
    CMsgFFXSetCurrent::registerClass();
    CMsgFFXSetMaxTraversingRangeMm::registerClass();
    CMsgFFXCalibrate::registerClass();
    CMsgFFXWorkFeedStateChanged::registerClass();
    CCmdFFXSetWorkFeedMm::registerClass();
    CCmdFFXPushPositionMm::registerClass();
    CCmdFFXPopPositionMm::registerClass();
}

}  // namespace FFXI
