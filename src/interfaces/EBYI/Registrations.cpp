/*
 * Makes the messages and script commands of EBYI available by calling registerClass on each class
 * in turn. The list is kept by hand: a class that is defined but left out here compiles without
 * complaint, yet is not registered by this function. The calls have no conditions and return
 * nothing that is checked, so the function has no failure path of its own.
 */
#include "interfaces/EBYI/Registrations.h"

#include "interfaces/EBYI/DataLinkMessages.h"
#include "interfaces/EBYI/EmbroideryCommands.h"
#include "interfaces/EBYI/ModuleMessages.h"

namespace EBYI {

void registerEBYIClasses()
{
    CMsgEBYStitchData::registerClass();
    CMsgEBYRunningIsAllowed::registerClass();
    CMsgEBYMoveHoopToPosition::registerClass();
    CMsgEBYMoveHoopToPositionAndSetStitchIndex::registerClass();
    CMsgEBYMoveToDefinedPosition::registerClass();
    CMsgEBYDetectHoop::registerClass();
    CMsgEBYCalibrateModule::registerClass();
    CMsgEBYHoopStatus::registerClass();
    CMsgEBYStitchingStarted::registerClass();
    CMsgEBYStitchingStatus::registerClass();
    CMsgEBYStitchingStopped::registerClass();
    CMsgEBYHoopPosition::registerClass();
    CMsgEBYModuleSensorsActiveState::registerClass();
    CMsgEBYErrorCode::registerClass();
    CMsgEBYEmbroideryTimes::registerClass();
    CMsgEBYWriteStitchIndexToEeprom::registerClass();
    CMsgEBYIncreaseThreadTensionOnEbyStart::registerClass();
    CMsgEBYTriggerThreadTensionStrategy::registerClass();
    CMsgEBYTraceBufferElement::registerClass();
    // These three are not among the classes of ModuleMessages.h; they need the other includes
    // above.
    CMsgEBYSendData::registerClass();
    CMsgEBYReceiveData::registerClass();
    CMsgEBYSetUartDeviceBaudrate::registerClass();
    // The script commands follow the messages and are registered by the same kind of call.
    CCmdEBYLoadDesign::registerClass();
    CCmdEBYDetectHoop::registerClass();
    CCmdEBYCalibrateModule::registerClass();
    CCmdEBYMoveHoopToDefinedPosition::registerClass();
    CCmdEBYMoveModuleRelative::registerClass();
    CCmdEBYClearHoopStatus::registerClass();
    CCmdEBYGetHoopPosition::registerClass();
}

}  // namespace EBYI
