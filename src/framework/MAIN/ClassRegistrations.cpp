#include "framework/MAIN/ClassRegistrations.h"

#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "messaging/MSGI/CMsgValue.h"
#include "messaging/SPDS/CMsgSPDReceive.h"
#include "messaging/SPDS/CMsgSPDSend.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterRequestMessages.h"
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
    // PARI
    PARI::CMsgPARParameterChanged::registerClass();
    PARI::CMsgPARChangeParameter::registerClass();
    PARI::CMsgPARClearParameterLayer::registerClass();
    PARI::CMsgPARResetParameterToFactory::registerClass();
    PARI::CMsgPARSaveParameterSettings::registerClass();
    // IOPI
    IOPI::CMsgIOPStepperTiming::registerClass();
    IOPI::CMsgIOPBobbinRecognition::registerClass();
}

}  // namespace MAIN
