/*
 * Calls registerClass once for each listed class, with the mode and step messages first and the
 * script commands after them. The calls take no arguments and return nothing that is checked here.
 */
#include "interfaces/MACI/Registrations.h"

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeCommands.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "interfaces/MACI/ModeStepCommands.h"
#include "interfaces/MACI/ModeStepMessages.h"

namespace MACI {

void registerMACIClasses()
{
    CMsgMACRequestedSystemModeNotSet::registerClass();
    CMsgMACChangeSystemMode::registerClass();
    CMsgMACChangeToPreviousSystemMode::registerClass();
    CMsgMACPrepareModeChange::registerClass();
    CMsgMACUnlockAndChangeToPreviousSystemMode::registerClass();
    CMsgMACLockSystemMode::registerClass();
    CMsgMACSystemDoCalibrate::registerClass();
    CMsgMACSystemModeChanged::registerClass();
    // The commands start here. The list is kept by hand, so a new command class needs its own line
    // before this function registers it.
    CCmdMACChangeSystemMode::registerClass();
    CCmdMACChangeToPreviousSystemMode::registerClass();
    CCmdMACUnlockAndChangeToPreviousSystemMode::registerClass();
    CCmdMACCheckSystemMode::registerClass();
    CCmdMACCheckNotSystemMode::registerClass();
    CCmdMACCheckSystemModeToVariable::registerClass();
    CCmdMACCheckSubSystemRegistered::registerClass();
    CCmdMACLockSystemMode::registerClass();
    CCmdMACDelayModeChange::registerClass();
    CCmdMACPrepareModeChange::registerClass();
    CCmdMACWaitSystemDoCalibrate::registerClass();
}

}  // namespace MACI
