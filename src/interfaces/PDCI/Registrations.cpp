/*
 * Registers the four messages, then the click command; a class added to PDCI needs its own line
 * here to be creatable by name.
 */
#include "interfaces/PDCI/Registrations.h"

#include "interfaces/PDCI/PointingCommands.h"
#include "interfaces/PDCI/PointingMessages.h"

namespace PDCI {

void registerPDCIClasses()
{
    CMsgPDCPointingStateChanged::registerClass();
    CMsgPDCSetCalibrationPoint::registerClass();
    CMsgPDCCalibrationDone::registerClass();
    CMsgPDCCalibrationResult::registerClass();
    CCmdPDCClick::registerClass();
}

}  // namespace PDCI
