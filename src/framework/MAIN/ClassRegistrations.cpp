#include "framework/MAIN/ClassRegistrations.h"

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/SPDS/CMsgSPDReceive.h"
#include "messaging/SPDS/CMsgSPDSend.h"
#include "system/EXMI/CMsgEXMThrowException.h"
#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

namespace MAIN {

// Their order among themselves carries no dependency; each package adds its classes here.
void registerClasses()
{
    // TCS
    TCS::CMsgTCSEnableLogToFile::registerClass();
    TCS::CMsgTCSWriteLogToFile::registerClass();
    // MSGI
    MSGI::CMsgValue::registerClass();
    // EXMI
    EXMI::CMsgEXMThrowException::registerClass();
    // SPDS
    SPDS::CMsgSPDReceive::registerClass();
    SPDS::CMsgSPDSend::registerClass();
    // IOPI
    IOPI::CMsgIOPStepperTiming::registerClass();
    IOPI::CMsgIOPBobbinRecognition::registerClass();
    // PFEI (not CMsgPFEItemInitialized, which cannot be created by name)
    PFEI::CMsgPFESaveItemValues::registerClass();
    PFEI::CMsgPFEChangeItemValue::registerClass();
    PFEI::CMsgPFEItemValueChanged::registerClass();
}

}  // namespace MAIN
