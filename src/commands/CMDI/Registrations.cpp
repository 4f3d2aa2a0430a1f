/*
 * Makes the command classes of CMDI, and one message class beside them, known by name in a single
 * pass. Each class brings its own registerClass; this code only decides which of them are called.
 * A new command therefore needs its header included here and a call in the list.
 */
#include "commands/CMDI/Registrations.h"

#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CCmdConditional.h"
#include "commands/CMDI/CCmdFromFile.h"
#include "commands/CMDI/CCmdLock.h"
#include "commands/CMDI/CCmdParallel.h"
#include "commands/CMDI/CCmdRepeat.h"
#include "commands/CMDI/CCmdSimple.h"
#include "commands/CMDI/CCmdTryCatch.h"
#include "commands/CMDI/CCmdValueMapping.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "commands/CMDI/CalculationCommands.h"
#include "commands/CMDI/FunctionCommands.h"
#include "commands/CMDI/MeasuringCommands.h"
#include "commands/CMDI/MessageScriptCommands.h"
#include "commands/CMDI/TraceCommands.h"
#include "commands/CMDI/VariableObservationCommands.h"
#include "commands/CMDI/VariableValueCommands.h"

namespace CMDI {

// The classes are registered when this runs, not during static initialisation, so call it before
// anything that creates one of them by name.
void registerCMDIClasses()
{
    // The one message class in the list: the trace commands send it as script output. The calls
    // after it are commands, kept in alphabetical order.
    CMsgCMDOutput::registerClass();
    CCmdAbortSession::registerClass();
    CCmdCalculateVariable::registerClass();
    CCmdCalculateVariablePermanent::registerClass();
    CCmdCheckVariable::registerClass();
    CCmdCompareVariable::registerClass();
    CCmdCompareVariableIsInRange::registerClass();
    CCmdComposite::registerClass();
    CCmdConditional::registerClass();
    CCmdCopyFile::registerClass();
    CCmdFail::registerClass();
    CCmdFromFile::registerClass();
    CCmdFunctionDefine::registerClass();
    CCmdFunctionExecute::registerClass();
    CCmdGetFreeMemSize::registerClass();
    CCmdIncrementVariable::registerClass();
    CCmdLock::registerClass();
    CCmdLogVariables::registerClass();
    CCmdMapVariableValues::registerClass();
    CCmdMsg::registerClass();
    CCmdObserveVariable::registerClass();
    CCmdParallel::registerClass();
    CCmdReceiveMsg::registerClass();
    CCmdReceiveMsgToVariable::registerClass();
    CCmdRepeat::registerClass();
    CCmdSendVariable::registerClass();
    CCmdSetVariable::registerClass();
    CCmdTimeToVariable::registerClass();
    // The shared base CTraceOutputCmd has no call of its own; only the concrete commands derived
    // from it are registered.
    CCmdTrace::registerClass();
    CCmdTraceVariable::registerClass();
    CCmdTraceVariables::registerClass();
    CCmdTryCatch::registerClass();
    CCmdValueMapping::registerClass();
    CCmdWait::registerClass();
    CCmdWaitVariable::registerClass();
    CCmdXXXYYY::registerClass();
}

}  // namespace CMDI
