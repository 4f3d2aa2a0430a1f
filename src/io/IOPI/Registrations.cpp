/*
 * Makes the messages and commands of the I/O package known by calling the static registerClass of
 * each, then hands over to the ramp strategies' own registration. The calls form one flat list
 * without conditions, so a new command class gets its own line here. This function keeps no once
 * flag of its own.
 */
#include "io/IOPI/Registrations.h"

#include "io/IOPI/CCmdIOPUartReadAndAnalyseThreadTension.h"
#include "io/IOPI/CMsgIOPBobbinRecognition.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "io/IOPI/IicCommands.h"
#include "io/IOPI/PermanentInputCommands.h"
#include "io/IOPI/PointCommands.h"
#include "io/IOPI/RampStrategyClass.h"
#include "io/IOPI/StepperCommands.h"
#include "io/IOPI/UartCommands.h"

namespace IOPI {

void registerIOPIClasses()
{
    CMsgIOPStepperTiming::registerClass();
    CMsgIOPBobbinRecognition::registerClass();
    CCmdIOPAnalogInputToVariable::registerClass();
    CCmdIOPAnalogOutputSetValue::registerClass();
    CCmdIOPDigitalInputCheckValue::registerClass();
    CCmdIOPDigitalInputToVariable::registerClass();
    CCmdIOPDigitalInputToVariableEx::registerClass();
    CCmdIOPDigitalOutputSetValue::registerClass();
    CCmdIOPIicDeviceRead::registerClass();
    CCmdIOPIicDeviceWrite::registerClass();
    CCmdIOPInputOrOutputPointExists::registerClass();
    CCmdIOPStepperExecuteMotion::registerClass();
    CCmdIOPStepperMove::registerClass();
    CCmdIOPStepperMoveToSensor::registerClass();
    CCmdIOPStepperSetMotionStrategy::registerClass();
    CCmdIOPInputTiesVariablePermanently::registerClass();
    CCmdIOPInputToVariablePermanently::registerClass();
    CCmdIOPMachinePositionToVariable::registerClass();
    CCmdIOPRangesToVariables::registerClass();
    CCmdIOPVariableToAnalogOutput::registerClass();
    CCmdIOPVariableToDigitalOutput::registerClass();
    CCmdIOPStreamDeviceWriter::registerClass();
    CCmdIOPTestCommunicationChannel::registerClass();
    CCmdIOPTestUART::registerClass();
    CCmdIOPUartDeviceSetBaudrate::registerClass();
    CCmdIOPUartReadAndAnalyseThreadTension::registerClass();
    CCmdIOPUartReadNumericValue::registerClass();
    CCmdIOPUartWriteAsciiString::registerClass();
    // The strategies are parts of stored strategy files rather than commands, so they go to the
    // serialisation factory through their own function. That one guards itself: a second pass
    // through this list does not register them again.
    registerRampStrategyClasses();
}

}  // namespace IOPI
