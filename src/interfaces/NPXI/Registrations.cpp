/*
 * Registers the six needle-position messages first, then the six commands, one registerClass call
 * for each class. The list is kept by hand, so a message or command added to NPXI needs its own
 * line here to be registered.
 */
#include "interfaces/NPXI/Registrations.h"

#include "interfaces/NPXI/NeedlePositionCommands.h"
#include "interfaces/NPXI/NeedlePositionMessages.h"

namespace NPXI {

void registerNPXIClasses()
{
    CMsgNPXSetMaxTraversingRangeMm::registerClass();
    CMsgNPXSetCurrent::registerClass();
    CMsgNPXMoveToPositionSteps::registerClass();
    CMsgNPXCalibrate::registerClass();
    CMsgNPXMoveToPositionMm::registerClass();
    CMsgNPXStateChanged::registerClass();
    CCmdNPXMoveToPositionMm::registerClass();
    CCmdNPXMoveToVariableMm::registerClass();
    CCmdNPXMoveToVariableSteps::registerClass();
    CCmdNPXPositionMmToVariable::registerClass();
    CCmdNPXPushPositionMm::registerClass();
    CCmdNPXPopPositionMm::registerClass();
}

}  // namespace NPXI
