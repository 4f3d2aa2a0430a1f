// Every command class by its class name, against the table of their attributes; the
// command dictionary; and the command shapes of the kit on test messages.
#include "CommandTesting.h"

#include <filesystem>
#include <memory>

#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/CToVariableCmd.h"
#include "commands/CMDI/ICmdFactory.h"
#include "commands/CMDI/MessageCommands.h"
#include "serialisation/SERI/CXMLENVElement.h"
#include "serialisation/SERI/CXMLENVParser.h"
#include "serialisation/SERI/CComplexAttribute.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/ICollectionAttribute.h"
#include "serialisation/SERI/ISimpleAttribute.h"

using namespace command_testing;

namespace {

// Expected facts about one class. The trace form is compared character by character: an attribute
// is led by two blanks, a number is followed by one more, a text is not, and a nested attribute
// without an object leaves just its two blanks. CCmdWait therefore ends in "TimeoutMs=1 ", and
// CCmdParallel, with two nested commands, in four blanks.
struct ClassRow {
    const char* name;
    std::vector<std::string> attributes;  // in declaration order
    // This is what the command's own traceAttributes() must return. The default text is rendered
    // with true passed in explicitly, so a row with false, such as CCmdRepeat, shows its
    // attributes there as well.
    bool traceAttributes;
    const char* defaultText;  // the trace form of a new command
};

// Transcribed by hand from the attribute table of each class.
const std::vector<ClassRow> commandClasses = {
    {"CCmdCCVCheckAndAssertConditionSet", {"ConditionSetName", "TimeoutMs", "Result", "Query"}, true, "CCmdCCVCheckAndAssertConditionSet  ConditionSetName=\"\"  TimeoutMs=0   Result=0   Query=0 "},
    {"CCmdCCVCheckConditionSet", {"ConditionSetName", "Query"}, true, "CCmdCCVCheckConditionSet  ConditionSetName=\"\"  Query=0 "},
    {"CCmdCCVConditionItemIsFulfilled", {"ConditionItemName"}, true, "CCmdCCVConditionItemIsFulfilled  ConditionItemName=\"\""},
    {"CCmdCCVIsConditionItemObserved", {"ConditionItemName"}, true, "CCmdCCVIsConditionItemObserved  ConditionItemName=\"\""},
    {"CCmdCCVLimit", {"Name", "Value", "Max", "CommandLimit"}, false, "CCmdCCVLimit  Name=\"\"  Value=1.0000000000000000e+00   Max=0   "},
    {"CCmdCCVLimitToVariable", {"Name", "Variable", "Max", "Permanent"}, true, "CCmdCCVLimitToVariable  Name=\"\"  Variable=\"\"  Max=0   Permanent=0 "},
    {"CCmdCCVLimitVariable", {"Name", "Variable", "Max", "CommandLimit"}, false, "CCmdCCVLimitVariable  Name=\"\"  Variable=\"\"  Max=0   "},
    {"CCmdCCVWaitOnUserConfirmation", {"ConditionItemName"}, true, "CCmdCCVWaitOnUserConfirmation  ConditionItemName=\"\""},
    {"CCmdComposite", {"Commands"}, true, "CCmdComposite"},
    {"CCmdAbortSession", {}, true, "CCmdAbortSession"},
    {"CCmdCalculateVariable", {"NameResult", "Name1", "Calculation", "Name2"}, true, "CCmdCalculateVariable  NameResult=\"\"  Name1=\"\"  Calculation=\"\"  Name2=\"\""},
    {"CCmdCalculateVariablePermanent", {"NameResult", "Name1", "Calculation", "Name2"}, true, "CCmdCalculateVariablePermanent  NameResult=\"\"  Name1=\"\"  Calculation=\"\"  Name2=\"\""},
    {"CCmdCheckVariable", {"TimeoutMs", "Name", "Value"}, true, "CCmdCheckVariable  TimeoutMs=0   Name=\"\"  Value=0.0000000000000000e+00 "},
    {"CCmdCompareVariable", {"TimeoutMs", "Name1", "Comparison", "Name2"}, true, "CCmdCompareVariable  TimeoutMs=0   Name1=\"\"  Comparison=\"\"  Name2=\"\""},
    {"CCmdCompareVariableIsInRange", {"TimeoutMs", "NameA", "NameB", "Delta"}, true, "CCmdCompareVariableIsInRange  TimeoutMs=0   NameA=\"\"  NameB=\"\"  Delta=0.0000000000000000e+00 "},
    {"CCmdCopyFile", {"SourcePath", "DestinationPath", "BackupNr"}, true, "CCmdCopyFile  SourcePath=\"\"  DestinationPath=\"\"  BackupNr=0 "},
    {"CCmdFunctionDefine", {"FunctionName", "Commands"}, true, "CCmdFunctionDefine  FunctionName=\"\"  "},
    {"CCmdFunctionExecute", {"FunctionName"}, true, "CCmdFunctionExecute  FunctionName=\"\""},
    {"CCmdGetFreeMemSize", {"BlockSize", "Result"}, true, "CCmdGetFreeMemSize  BlockSize=0   Result=\"\""},
    {"CCmdIncrementVariable", {"Name", "Value"}, true, "CCmdIncrementVariable  Name=\"\"  Value=0.0000000000000000e+00 "},
    {"CCmdLock", {"Id", "LockTimeoutMs", "NestedCommands"}, true, "CCmdLock  Id=0   LockTimeoutMs=0   "},
    {"CCmdLogVariables", {"FileName", "Variables", "NewLine"}, true, "CCmdLogVariables  FileName=\"\"  Variables=\"\"  NewLine=0 "},
    {"CCmdMapVariableValues", {"MappingName", "Variable1", "Variable2"}, true, "CCmdMapVariableValues  MappingName=\"\"  Variable1=\"\"  Variable2=\"\""},
    {"CCmdMsg", {"Message"}, true, "CCmdMsg  "},
    {"CCmdObserveVariable", {"Variable"}, true, "CCmdObserveVariable  Variable=\"\""},
    {"CCmdReceiveMsg", {"TimeoutMs", "Message"}, true, "CCmdReceiveMsg  TimeoutMs=0   "},
    {"CCmdReceiveMsgToVariable", {"Message"}, true, "CCmdReceiveMsgToVariable  "},
    {"CCmdSendVariable", {"Name"}, true, "CCmdSendVariable  Name=\"\""},
    {"CCmdSetVariable", {"Name", "Value"}, true, "CCmdSetVariable  Name=\"\"  Value=0.0000000000000000e+00 "},
    {"CCmdTimeToVariable", {"Name"}, true, "CCmdTimeToVariable  Name=\"\""},
    {"CCmdTrace", {"Level", "Text"}, true, "CCmdTrace  Level=\"\"  Text=\"\""},
    {"CCmdTraceVariable", {"Level", "Text", "Variable", "TextAfter"}, true, "CCmdTraceVariable  Level=\"\"  Text=\"\"  Variable=\"\"  TextAfter=\"\""},
    {"CCmdTraceVariables", {"Level", "FileName", "Variables"}, true, "CCmdTraceVariables  Level=\"\"  FileName=\"\"  Variables=\"\""},
    {"CCmdValueMapping", {"Name", "Type", "Size"}, true, "CCmdValueMapping  Name=\"\"  Type=0   Size=0 "},
    {"CCmdWaitVariable", {"Variable"}, true, "CCmdWaitVariable  Variable=\"\""},
    {"CCmdConditional", {"CommandCheck", "CommandSuccessful", "CommandFailed"}, false, "CCmdConditional      "},
    {"CCmdFail", {}, true, "CCmdFail"},
    {"CCmdFSADirectoryMake", {"Path"}, true, "CCmdFSADirectoryMake  Path=\"\""},
    {"CCmdFSAEEpromBackupRestore", {"FileName"}, true, "CCmdFSAEEpromBackupRestore  FileName=\"\""},
    {"CCmdFSAEEpromBackupSave", {"FileName"}, true, "CCmdFSAEEpromBackupSave  FileName=\"\""},
    {"CCmdFSAEepromReadFixedData", {"Offset", "VariableName"}, true, "CCmdFSAEepromReadFixedData  Offset=0   VariableName=\"\""},
    {"CCmdFSAEepromWriteFixedData", {"Offset", "Value"}, true, "CCmdFSAEepromWriteFixedData  Offset=0   Value=0 "},
    {"CCmdFSAFormatEeprom", {"KeepServiceData"}, true, "CCmdFSAFormatEeprom  KeepServiceData=1 "},
    {"CCmdFSAWriteFile", {"FileName", "Data"}, true, "CCmdFSAWriteFile  FileName=\"\""},
    {"CCmdFromFile", {"FileName"}, true, "CCmdFromFile  FileName=\"\""},
    {"CCmdIOPAnalogInputToVariable", {"Name", "Variable"}, true, "CCmdIOPAnalogInputToVariable  Name=\"\"  Variable=\"\""},
    {"CCmdIOPAnalogOutputSetValue", {"Name", "Value"}, true, "CCmdIOPAnalogOutputSetValue  Name=\"\"  Value=0 "},
    {"CCmdIOPDigitalInputCheckValue", {"TimeoutMs", "Name", "Value", "PollingTimeMs"}, true, "CCmdIOPDigitalInputCheckValue  TimeoutMs=0   Name=\"\"  Value=0   PollingTimeMs=0 "},
    {"CCmdIOPDigitalInputToVariable", {"Name", "Variable"}, true, "CCmdIOPDigitalInputToVariable  Name=\"\"  Variable=\"\""},
    {"CCmdIOPDigitalInputToVariableEx", {"Name", "Variable", "Enable", "Startup", "Disable"}, true, "CCmdIOPDigitalInputToVariableEx  Name=\"\"  Variable=\"\"  Enable=0   Startup=0   Disable=0 "},
    {"CCmdIOPDigitalOutputSetValue", {"Name", "Value"}, true, "CCmdIOPDigitalOutputSetValue  Name=\"\"  Value=0 "},
    {"CCmdIOPIicDeviceRead", {"IicDeviceName", "StartAddress"}, true, "CCmdIOPIicDeviceRead  IicDeviceName=\"\"  StartAddress=0 "},
    {"CCmdIOPIicDeviceWrite", {"IicDeviceName", "StartAddress", "AsciiData"}, true, "CCmdIOPIicDeviceWrite  IicDeviceName=\"\"  StartAddress=0   AsciiData=\"\""},
    {"CCmdIOPInputOrOutputPointExists", {"Name"}, true, "CCmdIOPInputOrOutputPointExists  Name=\"\""},
    {"CCmdIOPStepperExecuteMotion", {"StepperName", "Steps", "MaxTimeUs"}, true, "CCmdIOPStepperExecuteMotion  StepperName=\"\"  Steps=\"\"  MaxTimeUs=\"\""},
    {"CCmdIOPStepperMove", {"Name", "QuaterSteps", "MotionMode", "Forward", "EndCondition", "DigitalInput"}, true, "CCmdIOPStepperMove  Name=\"\"  QuaterSteps=0   MotionMode=\"\"  Forward=1   EndCondition=\"\"  DigitalInput=\"\""},
    {"CCmdIOPStepperMoveToSensor", {"StepperName", "Steps", "EndCondition", "DigitalInput", "RemainingStepsToSensor"}, true, "CCmdIOPStepperMoveToSensor  StepperName=\"\"  Steps=\"\"  EndCondition=\"\"  DigitalInput=\"\"  RemainingStepsToSensor=\"\""},
    {"CCmdIOPStepperSetMotionStrategy", {"StepperName", "FileName", "StrategyName"}, true, "CCmdIOPStepperSetMotionStrategy  StepperName=\"\"  FileName=\"\"  StrategyName=\"\""},
    {"CCmdIOPInputTiesVariablePermanently", {"Name", "Variable", "PollingTimeMs", "InitialValue", "RangeMin", "RangeMax"}, true, "CCmdIOPInputTiesVariablePermanently  Name=\"\"  Variable=\"\"  PollingTimeMs=\"\"  InitialValue=0.0000000000000000e+00   RangeMin=0.0000000000000000e+00   RangeMax=0.0000000000000000e+00 "},
    {"CCmdIOPInputToVariablePermanently", {"Name", "Variable", "PollingTimeMs"}, true, "CCmdIOPInputToVariablePermanently  Name=\"\"  Variable=\"\"  PollingTimeMs=\"\""},
    {"CCmdIOPMachinePositionToVariable", {"Name", "Variable"}, true, "CCmdIOPMachinePositionToVariable  Name=\"\"  Variable=\"\""},
    {"CCmdIOPRangesToVariables", {"Name", "VariableMinRange", "VariableMaxRange"}, true, "CCmdIOPRangesToVariables  Name=\"\"  VariableMinRange=\"\"  VariableMaxRange=\"\""},
    {"CCmdIOPStreamDeviceWriter", {"StreamDeviceName", "AsciiData"}, true, "CCmdIOPStreamDeviceWriter  StreamDeviceName=\"\"  AsciiData=\"\""},
    {"CCmdIOPTestCommunicationChannel", {"Name", "Text", "TimeoutMs"}, true, "CCmdIOPTestCommunicationChannel  Name=\"\"  Text=\"\"  TimeoutMs=0 "},
    {"CCmdIOPTestUART", {"Name", "TimeoutMs"}, true, "CCmdIOPTestUART  Name=\"\"  TimeoutMs=1 "},
    {"CCmdIOPUartDeviceSetBaudrate", {"UartDeviceName", "Baudrate"}, true, "CCmdIOPUartDeviceSetBaudrate  UartDeviceName=\"\"  Baudrate=0 "},
    {"CCmdIOPUartReadAndAnalyseThreadTension", {"UartDeviceName", "Window1", "Window1Size", "Window1Variable", "Window2", "Window2Size", "Window2Variable", "ActualValueTraceVariable", "Window1TraceVariable", "Window2TraceVariable", "FrameSize"}, true, "CCmdIOPUartReadAndAnalyseThreadTension  UartDeviceName=\"\"  Window1=0   Window1Size=0   Window1Variable=\"\"  Window2=0   Window2Size=0   Window2Variable=\"\"  ActualValueTraceVariable=\"\"  Window1TraceVariable=\"\"  Window2TraceVariable=\"\"  FrameSize=0 "},
    {"CCmdIOPUartReadNumericValue", {"UartDeviceName", "VariableName"}, true, "CCmdIOPUartReadNumericValue  UartDeviceName=\"\"  VariableName=\"\""},
    {"CCmdIOPUartWriteAsciiString", {"UartDeviceName", "AsciiData"}, true, "CCmdIOPUartWriteAsciiString  UartDeviceName=\"\"  AsciiData=\"\""},
    {"CCmdIOPVariableToAnalogOutput", {"Name", "Variable"}, true, "CCmdIOPVariableToAnalogOutput  Name=\"\"  Variable=\"\""},
    {"CCmdIOPVariableToDigitalOutput", {"Name", "Variable"}, true, "CCmdIOPVariableToDigitalOutput  Name=\"\"  Variable=\"\""},
    {"CCmdPDOPowerDown", {"Priority", "Commands"}, true, "CCmdPDOPowerDown  Priority=1   "},
    {"CCmdPARChangeParameter", {"ParamName", "ParamValue"}, true, "CCmdPARChangeParameter  ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0 "},
    {"CCmdPARChangeParameterConfirmed", {"TimeoutMs", "ParamName", "ParamValue"}, true, "CCmdPARChangeParameterConfirmed  TimeoutMs=0   ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0 "},
    {"CCmdPARChangeParameterRequestToVariable", {"ParamName", "Variable"}, true, "CCmdPARChangeParameterRequestToVariable  ParamName=\"\"  Variable=\"\""},
    {"CCmdPARCheckChangeParameter", {"TimeoutMs", "ParamName", "ParamValue"}, true, "CCmdPARCheckChangeParameter  TimeoutMs=0   ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0 "},
    {"CCmdPARCheckParameter", {"TimeoutMs", "ParamName", "ParamValue"}, true, "CCmdPARCheckParameter  TimeoutMs=0   ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0 "},
    {"CCmdPARCheckParameterToVariable", {"ParamName", "ParamValue", "Variable"}, true, "CCmdPARCheckParameterToVariable  ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0   Variable=\"\""},
    {"CCmdPARCompareParameter", {"TimeoutMs", "ParamName", "Comparison", "TargetValue"}, true, "CCmdPARCompareParameter  TimeoutMs=0   ParamName=\"\"  Comparison=\"\"  TargetValue=0.00000000e+00 "},
    {"CCmdPARInRangeVector", {"Parameter", "Value", "Tolerance"}, true, "CCmdPARInRangeVector  Parameter=\"\"  Value=0.0000000000000000e+00   Tolerance=0.0000000000000000e+00 "},
    {"CCmdPARParameterChanged", {"ParamName", "ParamValue", "ParamMinValue", "ParamMaxValue"}, true, "CCmdPARParameterChanged  ParamName=\"\"  ParamValue: VARIANT  VARIANT_TYPE=0   ParamMinValue: VARIANT  VARIANT_TYPE=0   ParamMaxValue: VARIANT  VARIANT_TYPE=0 "},
    {"CCmdPARParameterToVariable", {"ParamName", "Variable", "UpdatePermanently"}, true, "CCmdPARParameterToVariable  ParamName=\"\"  Variable=\"\"  UpdatePermanently=0 "},
    {"CCmdPARPushPopParameter", {"ParamName", "Push"}, true, "CCmdPARPushPopParameter  ParamName=\"\"  Push=1 "},
    {"CCmdPARSendParamSet", {"Name"}, true, "CCmdPARSendParamSet  Name=\"\""},
    {"CCmdPARTextToParameterChanged", {"ParamName", "Text"}, true, "CCmdPARTextToParameterChanged  ParamName=\"\"  Text=\"\""},
    {"CCmdPARTraceParameter", {"Level", "Text1", "ParamName1", "Factor1", "Text2", "ParamName2", "Factor2"}, true, "CCmdPARTraceParameter  Level=\"\"  Text1=\"\"  ParamName1=\"\"  Factor1=1.00000000e+00   Text2=\"\"  ParamName2=\"\"  Factor2=1.00000000e+00 "},
    {"CCmdPARVariableToParameter", {"ParamName", "Variable"}, true, "CCmdPARVariableToParameter  ParamName=\"\"  Variable=\"\""},
    {"CCmdPARVariableToParameterChanged", {"ParamName", "Variable", "VariableDefault", "VariableMin", "VariableMax"}, true, "CCmdPARVariableToParameterChanged  ParamName=\"\"  Variable=\"\"  VariableDefault=\"\"  VariableMin=\"\"  VariableMax=\"\""},
    {"CCmdPARVariableToParameterConfirmed", {"TimeoutMs", "ParamName", "Variable"}, true, "CCmdPARVariableToParameterConfirmed  TimeoutMs=0   ParamName=\"\"  Variable=\"\""},
    {"CCmdPARVariableToTraceParameter", {"ParamName", "Variable", "Size", "SampleTimeMs"}, true, "CCmdPARVariableToTraceParameter  ParamName=\"\"  Variable=\"\"  Size=0   SampleTimeMs=0 "},
    {"CCmdParallel", {"Command1", "Command2"}, true, "CCmdParallel    "},
    {"CCmdRepeat", {"RepeatCount", "AbortOnFailure", "CommandRepeat"}, false, "CCmdRepeat  RepeatCount=0   AbortOnFailure=0   "},
    {"CCmdSYMGetSubModeStringToId", {"SubMode", "Id"}, true, "CCmdSYMGetSubModeStringToId  SubMode=\"\"  Id=\"\""},
    {"CCmdTryCatch", {"CommandTry", "CommandCatch"}, false, "CCmdTryCatch    "},
    {"CCmdWait", {"TimeoutMs"}, true, "CCmdWait  TimeoutMs=1 "},
    {"CCmdXXXYYY", {"MyArgument"}, true, "CCmdXXXYYY  MyArgument=1 "},
};

// The names a command declares, in order.
class CAttributeNames : public SERI::ISerContext {
public:
    void reserved() override {}
    // The three stream methods note the name and touch nothing else: a nested command or a
    // collection counts as one name, its contents are not entered, and the command keeps its
    // values.
    void streamCollection(SERI::ICollectionAttribute& a) override { names.push_back(a.getName()); }
    void streamComplexAttribute(SERI::CComplexAttribute& a) override { names.push_back(a.getName()); }
    void streamSimpleAttribute(SERI::ISimpleAttribute& a) override { names.push_back(a.getName()); }
    std::vector<std::string> names;
};

// Lets serialize() itself list the attributes, so the order is that of its stream calls, and an
// attribute it leaves out is missing here. The reference is not const because serialize() is not.
std::vector<std::string> attributeNames(SERI::IComplexType& command)
{
    CAttributeNames context;
    command.serialize(context);
    return context.names;
}

// Test messages: a sticky level, and a request answered by a result naming it.
class CMsgTSTLevel : public MSGI::TMessage<CMsgTSTLevel> {
    QEL_MESSAGE(CMsgTSTLevel);
    CMsgTSTLevel() = default;
    explicit CMsgTSTLevel(std::int32_t level) : m_level(level) {}
    std::int32_t getLevel() const { return m_level; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Level", m_level); }
    // lastLevel(), and through it isFulfilled() and readValue(), look at a level after it was
    // sent, which rests on the message being sticky.
    bool isSticky() const override { return true; }

private:
    std::int32_t m_level = 0;
};

// Drive picks its answer by the target: a negative one gives a failure, 99 no answer, and others a
// success.
class CMsgTSTRequest : public MSGI::TMessage<CMsgTSTRequest> {
    QEL_MESSAGE(CMsgTSTRequest);
    CMsgTSTRequest() = default;
    explicit CMsgTSTRequest(std::int32_t target) : m_target(target) {}
    std::int32_t getTarget() const { return m_target; }
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Target", m_target); }

private:
    std::int32_t m_target = 0;
};

// m_id carries the session number of the request it answers; m_state is above 0 while the move
// goes on, 0 when it is done and below 0 when it failed. CCmdTSTMove::judge() reads both.
class CMsgTSTResult : public MSGI::TMessage<CMsgTSTResult> {
    QEL_MESSAGE(CMsgTSTResult);
    CMsgTSTResult() = default;
    CMsgTSTResult(std::uint32_t id, std::int32_t state) : m_id(id), m_state(state) {}
    std::uint32_t getId() const { return m_id; }
    std::int32_t getState() const { return m_state; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Id", m_id);
        SERI::stream(c, "State", m_state);
    }

private:
    std::uint32_t m_id = 0;
    std::int32_t m_state = 0;
};

QEL_DEFINE_MESSAGE(CMsgTSTLevel);
QEL_DEFINE_MESSAGE(CMsgTSTRequest);
QEL_DEFINE_MESSAGE(CMsgTSTResult);

// -1 stands for "no level sent yet"; a real level must therefore be 0 or more, or the two could
// not be told apart.
std::int32_t lastLevel()
{
    MMU::CRcPtrConst<CMsgTSTLevel> last = CMsgTSTLevel::getLastMessage();
    return last.isNull() ? -1 : last->getLevel();
}

// The four shapes, each in a few lines.
class CCmdTSTCheckLevel : public CMDI::TCmd<CCmdTSTCheckLevel, CMDI::TMessageWaitCmd<CMsgTSTLevel>> {
    QEL_COMMAND(CCmdTSTCheckLevel);
    void serialize(SERI::ISerContext& c) override
    {
        // m_timeoutMs comes from the waiting base; this class adds just the level it compares
        // with.
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "Level", m_level);
    }

private:
    // Judges the state from the last level sent, so a check that follows CCmdTSTSetLevel can
    // succeed without a new message. matches() is the counterpart for a message that arrives, and
    // both must apply the same condition.
    bool isFulfilled() override { return lastLevel() == m_level; }
    bool matches(const CMsgTSTLevel& message) override { return message.getLevel() == m_level; }
    std::int32_t m_level = 0;
};

// readValue() is the part this class supplies; the name of the variable and the storing come from
// the base.
class CCmdTSTLevelToVariable : public CMDI::TCmd<CCmdTSTLevelToVariable, CMDI::CToVariableCmd> {
    QEL_COMMAND(CCmdTSTLevelToVariable);
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Variable", m_variable); }

private:
    // Returning false means there is no value to store. value has then already been set to -1, so
    // a caller must look at the return value first.
    bool readValue(double& value) override
    {
        value = lastLevel();
        return value >= 0;
    }
};

// No receiver of the level is set up for the first case of the shapes test, so its success shows
// that sending ends this command without an answer.
class CCmdTSTSetLevel : public CMDI::TCmd<CCmdTSTSetLevel, CMDI::TSendCmd<CMsgTSTLevel>> {
    QEL_COMMAND(CCmdTSTSetLevel);
    void serialize(SERI::ISerContext& c) override { SERI::stream(c, "Level", m_level); }

private:
    std::uint32_t sendMessage(Sender& sender) override { return sender.send(m_level); }
    std::int32_t m_level = 0;
};

// This shape has two hooks: sendRequest() gives the number of the request, and judge() rates
// results until a verdict other than Ignore, or the time-out, ends the wait.
class CCmdTSTMove : public CMDI::TCmd<CCmdTSTMove, CMDI::TSendAndWaitCmd<CMsgTSTRequest, CMsgTSTResult>> {
    QEL_COMMAND(CCmdTSTMove);
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Target", m_target);
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
    }

private:
    // What send() returns comes back as request in judge(), and Drive puts the request's session
    // number into its results; the two must be the same number for a result to be matched.
    std::uint32_t sendRequest(Sender& sender) override { return sender.send(m_target); }
    // Drive's answers to a request with session 7 and target 5 arrive as id 1007 with state 0, id
    // 7 with state 1 and id 7 with state 0. The first is ignored for its id, the second because
    // the move still runs, and the third succeeds; with target -1 the third has state -1 and is a
    // failure.
    EVerdict judge(const CMsgTSTResult& result, std::uint32_t request) override
    {
        if (result.getId() != request || result.getState() > 0) return EVerdict::Ignore;
        return result.getState() == 0 ? EVerdict::Success : EVerdict::Failure;
    }
    std::int32_t m_target = 0;
};

// Answers every request with a stray result, a "moving" result and the end: failed for a
// negative target; silent for target 99. It answers at once, on the requester's thread, so
// the results are queued there before the test's clock moves on.
class Drive : public CMsgTSTRequest::CMsgTSTRequestReceiver, public CMsgTSTResult::CMsgTSTResultSender {
public:
    Drive() { setDirectDelivery(true); }
    void receive(const CMsgTSTRequest& request) override
    {
        // Returning without a result leaves the requester to its time-out, which the last two
        // cases of the shapes test use.
        if (request.getTarget() == 99) return;
        // The stray result carries state 0, so a judge that looked at the state alone would call
        // the move done, and a request for target -1 would wrongly succeed.
        send(request.getSession() + 1000, std::int32_t(0));
        send(request.getSession(), std::int32_t(1));
        send(request.getSession(), std::int32_t(request.getTarget() < 0 ? -1 : 0));
    }
};

}  // namespace

class CommandClassesTest : public CommandTest {
protected:
    // Registers the classes so that a script can name them, after the base's own set-up. They join
    // the factory's class names, so the dictionary test finds them beside the classes of the
    // table.
    void SetUp() override
    {
        CommandTest::SetUp();
        CCmdTSTCheckLevel::registerClass();
        CCmdTSTLevelToVariable::registerClass();
        CCmdTSTSetLevel::registerClass();
        CCmdTSTMove::registerClass();
    }
};

TEST_F(CommandClassesTest, EveryCommandClassIsCreatedByItsNameWithTheAttributesOfTheTable)
{
    for (const ClassRow& row : commandClasses) {
        SCOPED_TRACE(row.name);
        // The unique_ptr takes over the new command, which is deleted before the next row is
        // looked at.
        std::unique_ptr<CMDI::ICmd> command(CMDI::ICmdFactory::getInstance().createCommand(row.name));
        ASSERT_NE(command, nullptr);
        EXPECT_STREQ(command->getClassName(), row.name);
        // Comparing the vectors checks number, names and order in one. An attribute added or moved
        // in a class's serialize() fails here until the table follows.
        EXPECT_EQ(attributeNames(*command), row.attributes);
        EXPECT_EQ(command->traceAttributes(), row.traceAttributes);
        EXPECT_EQ(CMDI::ICmd::CTracer::render(*command, true), row.defaultText);
    }
    // Drops the lines written so far, so that the comparison sees those of the failing call alone.
    lines.clear();
    // Differs from CCmdWait by the case of one letter: names must match exactly, and an unknown
    // one gives null and a single trace line.
    EXPECT_EQ(CMDI::ICmdFactory::getInstance().createCommand("CCmdwait"), nullptr);
    EXPECT_EQ(lines.texts("CMDI"), std::vector<std::string>{"CMDI::ICmdFactory: no class creator registered for class: CCmdwait"});
}

TEST_F(CommandClassesTest, TheDictionaryHoldsOneCommandOfEveryRegisteredClassInNameOrder)
{
    // Writes CmdXMLDictionary.xml below root, which the next step reads back. A failure ends the
    // test here, as the checks that follow would have no fresh file to look at.
    ASSERT_TRUE(CMDI::ICmdFactory::getInstance().writeDictionary());
    const std::string text = testing_support::readFile(root / "CmdXMLDictionary.xml");
    SERI::CXMLENVParser parser;
    SERI::CXMLENVElement* top = parser.parse(text.data(), static_cast<std::int32_t>(text.size()));
    ASSERT_NE(top, nullptr);
    SERI::CXMLENVElement* commands = top->firstChild()->findChild("Commands", false);
    ASSERT_NE(commands, nullptr);
    std::vector<std::string> types;
    for (SERI::CXMLENVElement* e = commands->firstChild(); e != nullptr; e = e->nextSibling()) {
        const SERI::CXMLENVAttribute* type = e->findAttribute("TYPE");
        // The class name stands in TYPE or, for an element without one, in v. An element with
        // neither stops the test, since getValue() needs an attribute.
        if (type == nullptr) type = e->findAttribute("v");
        ASSERT_NE(type, nullptr);
        types.push_back(type->getValue());
    }
    // Equality with the factory's own list asks for one element per class and for the same order.
    EXPECT_EQ(types, CMDI::ICmdFactory::getInstance().getClassNames());
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    // The table need only be contained: the test classes registered in SetUp() are in the
    // dictionary too but have no row.
    for (const ClassRow& row : commandClasses) EXPECT_NE(std::find(types.begin(), types.end(), row.name), types.end()) << row.name;
    // The parameter commands show the example parameter with 900, their only change by it.
    const std::size_t check = text.find("\"CCmdPARCheckParameter\">");
    ASSERT_NE(check, std::string::npos);
    // Cuts the entry out up to its next closing tag, so that a name or value of another command
    // cannot satisfy the searches. The quote and bracket in the text searched for keep out longer
    // names such as CCmdPARCheckParameterToVariable.
    const std::string entry = text.substr(check, text.find("</Element>", check) - check);
    EXPECT_NE(entry.find("<ParamName>QEL_ACTUAL_MAX_SPEED</ParamName>"), std::string::npos) << entry;
    // The blank after each number and the \r\n between the lines belong to the written form, so a
    // change in layout fails here too.
    EXPECT_NE(entry.find("<VARIANT_TYPE>2 </VARIANT_TYPE>\r\n<VARIANT_VALUE>900 </VARIANT_VALUE>"), std::string::npos) << entry;
}

TEST_F(CommandClassesTest, WritingACommandLeavesItAsItWas)
{
    std::unique_ptr<CMDI::ICmd> command(CMDI::ICmdFactory::getInstance().createCommand("CCmdPARChangeParameterConfirmed"));
    // The text form serves as a snapshot: the same text before and after writing means the
    // streamer has changed no attribute that render() shows.
    const std::string before = CMDI::ICmd::CTracer::render(*command, true);
    std::string written;
    SERI::CStringBufferWriter writer(written);
    SERI::CObj2XMLStreamer(&writer).streamComplexType(*command);
    EXPECT_EQ(CMDI::ICmd::CTracer::render(*command, true), before);
    // By contrast makeExample() does alter the command: ParamName goes from empty to UNDEF, while
    // the time-out and the variant type stay 0.
    command->makeExample();
    EXPECT_EQ(CMDI::ICmd::CTracer::render(*command, true),
              "CCmdPARChangeParameterConfirmed  TimeoutMs=0   ParamName=\"UNDEF\"  ParamValue: VARIANT  VARIANT_TYPE=0 ");
}

TEST_F(CommandClassesTest, TheKitsShapesWaitSendAndStoreAsTheirRulesSay)
{
    OXF::OMThread* driveThread = registered("Drive").getThread();
    // Runs steps on the thread registered for Drive. The object is made there and, at the end of
    // the test, destroyed there, while the scripts are started from the test body.
    auto& driveRunner = make<thread_manager_testing::OnThread>(driveThread);
    std::unique_ptr<Drive> drive;
    ASSERT_TRUE(driveRunner.run([&] { drive = std::make_unique<Drive>(); }));

    const auto level = [](std::int32_t value) { return "<Level>" + std::to_string(value) + "</Level>"; };
    // Level is written before the time-out here, while CCmdTSTCheckLevel streams them the other
    // way round, so the cases count on attributes being found by name and not by position. The
    // time-out is in milliseconds; 0 does not wait at all, and the -1 in one of the scripts waits
    // without limit.
    const auto check = [&](std::int32_t value, std::int32_t timeout) {
        return element("CCmdTSTCheckLevel", level(value) + "<TimeoutMs>" + std::to_string(timeout) + "</TimeoutMs>");
    };
    const auto move = [](std::int32_t target, std::int32_t timeout) {
        return element("CCmdTSTMove", "<Target>" + std::to_string(target) + "</Target><TimeoutMs>" + std::to_string(timeout) + "</TimeoutMs>");
    };
    // A script, the outcome its client must hear and the clock ticks it may take. At 10 ms a tick,
    // a wait of 30 ms takes 3 ticks, 40 ms takes 4 and 50 ms takes 5, with one more allowed. A
    // range of 0 to 0 means that the script must end before the clock moves.
    const struct {
        const char* what;
        std::string script;
        char outcome;
        int minTicks;
        int maxTicks;
        // Values noted by CCmdTSTProbe. In the first case level 3 goes into the variable lv, and
        // the probe takes its Value from there through ALIAS instead of the 0 in the element; the
        // other scripts have no probe and expect an empty list.
        std::vector<std::int32_t> probes;
    } cases[] = {
        {"set, then the state holds at once, into a variable",
         script({element("CCmdTSTSetLevel", level(3)), check(3, 0), element("CCmdTSTLevelToVariable", "<Variable>\"lv\"</Variable>"),
                 element("CCmdTSTProbe", "<Value ALIAS=\"lv\">0</Value>")}),
         'S', 0, 0, {3}},
        {"a state that does not hold fails at once for 0", script({check(8, 0)}), 'F', 0, 0, {}},
        {"a wait that runs out", script({check(8, 30)}), 'F', 3, 4, {}},
        {"a wait without limit ends on the matching message",
         script({element("CCmdParallel", "<Command1 TYPE=\"CCmdTSTCheckLevel\">" + level(7) + "<TimeoutMs>-1</TimeoutMs></Command1>"
                                         "<Command2 TYPE=\"CCmdComposite\"><Commands SIZE=\"3\">" +
                                             element("CCmdWait", "<TimeoutMs>50</TimeoutMs>") + element("CCmdTSTSetLevel", level(6)) +
                                             element("CCmdTSTSetLevel", level(7)) + "</Commands></Command2>")}),
         'S', 5, 6, {}},
        {"a request answered by its result", script({move(5, 100)}), 'S', 0, 0, {}},
        {"a request answered by a failure", script({move(-1, 100)}), 'F', 0, 0, {}},
        {"a request without answer", script({move(99, 40)}), 'F', 4, 5, {}},
        {"a request without answer for 0", script({move(99, 0)}), 'F', 0, 0, {}},
    };
    // The cases run one after the other and share the last level sent, so a case that has to wait
    // needs a level that no earlier one left behind. 8 is not set by any script, and 7 is set only
    // by the script that waits for it, after a 6 that does not match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The probe's values belong to the class and not to one command, so those of the case
        // before must go first.
        CCmdTSTProbe::clear();
        RecordingClient client;
        const int ticks = run(c.script, client);
        // Comparing with a text of one letter also checks that the client hears no second outcome.
        EXPECT_EQ(client.heard(), std::string(1, c.outcome));
        // The lower limit catches a wait that is cut short, the upper one a wait that goes on
        // after its time-out or its answer.
        EXPECT_GE(ticks, c.minTicks);
        EXPECT_LE(ticks, c.maxTicks);
        EXPECT_EQ(CCmdTSTProbe::values(), c.probes);
    }
    // Left to the end of the scope, the unique_ptr would destroy Drive on the test's thread; this
    // step does it on the thread that made it, while the runner can still be used.
    ASSERT_TRUE(driveRunner.run([&] { drive.reset(); }));
}
