/*
 * Registers the package's messages first and then its script commands, in one run without
 * branches. Each line calls the static registerClass() of one class and takes no result, and the
 * function keeps no state of its own between calls.
 */
#include "parameters/PARI/Registrations.h"

#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/ParameterCommands.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "parameters/PARI/TransferCommands.h"

namespace PARI {

void registerPARIClasses()
{
    CMsgPARParameterChanged::registerClass();
    CMsgPARChangeParameter::registerClass();
    CMsgPARClearParameterLayer::registerClass();
    CMsgPARResetParameterToFactory::registerClass();
    // Picks the registerClass() that this class declares itself, which hides the inherited one, so
    // the factory gets the creator that refuses a pooled message while the pool is empty.
    CMsgPARSaveParameterSettings::registerClass();
    CCmdPARCheckParameter::registerClass();
    CCmdPARCompareParameter::registerClass();
    CCmdPARCheckChangeParameter::registerClass();
    CCmdPARChangeParameter::registerClass();
    CCmdPARChangeParameterConfirmed::registerClass();
    CCmdPARParameterChanged::registerClass();
    CCmdPARInRangeVector::registerClass();
    CCmdPARPushPopParameter::registerClass();
    CCmdPARSendParamSet::registerClass();
    CCmdPARTraceParameter::registerClass();
    CCmdPARParameterToVariable::registerClass();
    CCmdPARChangeParameterRequestToVariable::registerClass();
    CCmdPARCheckParameterToVariable::registerClass();
    CCmdPARVariableToParameter::registerClass();
    CCmdPARVariableToParameterConfirmed::registerClass();
    CCmdPARVariableToParameterChanged::registerClass();
    CCmdPARTextToParameterChanged::registerClass();
    CCmdPARVariableToTraceParameter::registerClass();
}

}  // namespace PARI
