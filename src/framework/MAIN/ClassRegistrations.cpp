#include "framework/MAIN/ClassRegistrations.h"

#include "emulator/PFEI/CMsgPFEChangeItemValue.h"
#include "emulator/PFEI/CMsgPFEItemValueChanged.h"
#include "emulator/PFEI/CMsgPFESaveItemValues.h"
#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CCmdConditional.h"
#include "commands/CMDI/CCmdFromFile.h"
#include "commands/CMDI/CCmdParallel.h"
#include "commands/CMDI/CCmdRepeat.h"
#include "commands/CMDI/CCmdSimple.h"
#include "commands/CMDI/CCmdTryCatch.h"
#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "io/IOPI/RampStrategyClass.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/SPDS/CMsgSPDReceive.h"
#include "messaging/SPDS/CMsgSPDSend.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "system/EXMI/CMsgEXMThrowException.h"
#include "system/PDOI/CCmdPDOPowerDown.h"
#include "system/SYMI/CCmdSYMGetSubModeStringToId.h"
#include "system/TCS/CMsgTCSEnableLogToFile.h"
#include "system/TCS/CMsgTCSWriteLogToFile.h"

namespace MAIN {

// Their order among themselves carries no dependency; each package adds its classes here:
// message classes first, then command classes, then the classes of stored objects.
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
    // PARI
    PARI::CMsgPARParameterChanged::registerClass();
    PARI::CMsgPARChangeParameter::registerClass();
    PARI::CMsgPARClearParameterLayer::registerClass();
    PARI::CMsgPARResetParameterToFactory::registerClass();
    PARI::CMsgPARSaveParameterSettings::registerClass();
    // IOPI
    IOPI::CMsgIOPStepperTiming::registerClass();
    IOPI::CMsgIOPBobbinRecognition::registerClass();
    // PFEI (not CMsgPFEItemInitialized, which cannot be created by name)
    PFEI::CMsgPFESaveItemValues::registerClass();
    PFEI::CMsgPFEChangeItemValue::registerClass();
    PFEI::CMsgPFEItemValueChanged::registerClass();

    // Command factory
    // PDOI
    PDOI::CCmdPDOPowerDown::registerClass();
    // SYMI
    SYMI::CCmdSYMGetSubModeStringToId::registerClass();
    // CMDI
    CMDI::CCmdComposite::registerClass();
    CMDI::CCmdConditional::registerClass();
    CMDI::CCmdFail::registerClass();
    CMDI::CCmdFromFile::registerClass();
    CMDI::CCmdParallel::registerClass();
    CMDI::CCmdRepeat::registerClass();
    CMDI::CCmdTryCatch::registerClass();
    CMDI::CCmdWait::registerClass();
    CMDI::CCmdXXXYYY::registerClass();

    // Serialisation factory
    // IOPI
    IOPI::registerRampStrategyClasses();
}

}  // namespace MAIN
