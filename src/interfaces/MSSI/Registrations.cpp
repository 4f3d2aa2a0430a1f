/*
 * Registers three message classes and then six script commands, one call each; a class added later
 * stays off this list until it gets its own line.
 */
#include "interfaces/MSSI/Registrations.h"

#include "interfaces/MSSI/SpeedSensorCommands.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"

namespace MSSI {

void registerMSSIClasses()
{
    CMsgMSSResult::registerClass();
    CMsgMSSSet::registerClass();
    CMsgMSSToggleStopPosition::registerClass();
    CCmdMSSTest::registerClass();
    CCmdMSSGet::registerClass();
    CCmdMSSWait::registerClass();
    CCmdMSSResult::registerClass();
    CCmdMSSGetStateChangeToVariable::registerClass();
    CCmdMSSCalibrationSlider::registerClass();
}

}  // namespace MSSI
