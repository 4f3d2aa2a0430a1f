/*
 * Calls registerClass of the module's messages and then of its commands. It keeps no state of its
 * own; the function has to run before a script or the gateway asks for one of these classes by
 * name.
 */
#include "interfaces/UMSI/Registrations.h"

#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/CMsgUMSPositionRegisterWindow.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/CalibrationCommands.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/DriveCommands.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/UMSI/DriveObserverMessages.h"
#include "interfaces/UMSI/StartControlCommands.h"
#include "interfaces/UMSI/WindowCommands.h"
#include "interfaces/UMSI/WindowLimitMessages.h"

namespace UMSI {

void registerUMSIClasses()
{
    CMsgUMSPositionAdjustWindowSize::registerClass();
    CMsgUMSMoveToWindowFast::registerClass();
    CMsgUMSHammerForbid::registerClass();
    // The plain and the fast move share a template but are registered separately, each under its
    // own class.
    CMsgUMSMoveToWindow::registerClass();
    CMsgUMSPositionSetMinWindowTime::registerClass();
    CMsgUMSOverCurrentControl::registerClass();
    CMsgUMSPositionSetMaxSpeed::registerClass();
    CMsgUMSResult::registerClass();
    CMsgUMSImmediatelyBeforeStartFailed::registerClass();
    CMsgUMSDisableStartResult::registerClass();
    CMsgUMSImmediatelyBeforeStartOk::registerClass();
    CMsgUMSImmediatelyBeforeStart::registerClass();
    // Instances made by the factory carry a null source, so deliver counts them all as one and the
    // same party.
    CMsgUMSDisableStart::registerClass();
    CMsgUMSPositionWindowReached::registerClass();
    CMsgUMSPositionRegisterWindow::registerClass();
    CMsgUMSDriveState::registerClass();
    // Shared bases such as CUMSContextCmd and CBeforeStartCmd have no entry here; the commands
    // derived from them do.
    CCmdUMSMoveToWindow::registerClass();
    CCmdUMSStartMoveToWindow::registerClass();
    CCmdUMSCheckResult::registerClass();
    CCmdUMSCheckDriveState::registerClass();
    CCmdUMSPositionSetMaxSpeed::registerClass();
    // This command, CCmdUMSDelayStart and CCmdUMSLockDrive stream a nested command through the
    // command factory, so the commands nested in them need their registration too.
    CCmdUMSBeforeStart::registerClass();
    CCmdUMSDelayStart::registerClass();
    CCmdUMSDisableStart::registerClass();
    CCmdUMSCheckDriveDisable::registerClass();
    CCmdUMSLockDrive::registerClass();
    CCmdUMSPositionWindowReached::registerClass();
    CCmdUMSWindowStateToVariable::registerClass();
    CCmdUMSWindowStateInModeToVariable::registerClass();
    CCmdUMSContextWindowRegister::registerClass();
    CCmdUMSContextWindowReached::registerClass();
    CCmdUMSCalibrationGetSpeed::registerClass();
    CCmdUMSCalibrationCalculate::registerClass();
    CCmdUMSCalibration55rpm::registerClass();
}

}  // namespace UMSI
