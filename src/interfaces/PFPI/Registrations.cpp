/*
 * Registers six messages, then the four move commands, which between them send
 * CMsgPFPStepperMoveToPosition and CMsgPFPStepperMoveToPositionMm. A class added to PFPI needs its
 * own line here before it can be created by name.
 */
#include "interfaces/PFPI/Registrations.h"

#include "interfaces/PFPI/PresserFootCommands.h"
#include "interfaces/PFPI/PresserFootMessages.h"

namespace PFPI {

void registerPFPIClasses()
{
    CMsgPFPStepperStrategy::registerClass();
    CMsgPFPStepperCalibrate::registerClass();
    CMsgPFPStepperMoveToPosition::registerClass();
    CMsgPFPStepperMoveToPositionMm::registerClass();
    CMsgPFPStepperStateChanged::registerClass();
    CMsgPFPControlUnit::registerClass();
    CCmdPFPStepperMoveToPosition::registerClass();
    CCmdPFPStepperMoveToPositionMm::registerClass();
    CCmdPFPStepperMoveToVariablePosition::registerClass();
    CCmdPFPStepperMoveToVariableMm::registerClass();
}

}  // namespace PFPI
