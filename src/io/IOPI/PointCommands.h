// Script commands on one named point each: set an output to a constant or to a session
// variable, copy an input, the machine position or a point's range into variables, and wait
// until a digital input shows a value.
//
//   CCmdIOPAnalogOutputSetValue / CCmdIOPDigitalOutputSetValue          "Name", "Value"
//   CCmdIOPVariableToAnalogOutput / CCmdIOPVariableToDigitalOutput      "Name", "Variable"
//   CCmdIOPDigitalInputToVariable / CCmdIOPAnalogInputToVariable        "Name", "Variable"
//   CCmdIOPDigitalInputToVariableEx   "Name", "Variable", "Enable", "Startup", "Disable"
//   CCmdIOPMachinePositionToVariable  "Name", "Variable"
//   CCmdIOPRangesToVariables          "Name", "VariableMinRange", "VariableMaxRange"
//   CCmdIOPDigitalInputCheckValue     "TimeoutMs", "Name", "Value", "PollingTimeMs"
//
// The point is looked up at the first reset that finds it and kept (started up and enabled
// once); a missing point or one of another kind fails execute with "Invalid <kind> <name>".
// A variable becomes an output value truncated toward zero, as its low 32 bits. The check
// reads at once and then every PollingTimeMs until TimeoutMs has passed (0: fails at once;
// below 0: without limit); a PollingTimeMs of 0 or less, or no free timer, fails it with an
// Error line instead of stopping the process.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CommandClass.h"

namespace IOPI {

class IAnalogInput;
class IAnalogOutput;
class IDigitalInput;
class IDigitalOutput;
class IMachinePosition;
class INumericIOPoint;

// The point of kind P named by "Name", looked up once.
template <class P>
class TPointCmd : public CMDI::ICmd {
protected:
    // Looks the point up unless it is known; with the flags, starts it up and enables it.
    void resolve(bool startup, bool enable);
    // The point, or null after tracing "<invalid><Name>" at the level and failing.
    P* pointOrFail(const char* invalid, std::int32_t level);
    // Sets the variable (creating the context) to the reading; success.
    void publish(const std::string& variable, std::int32_t reading);

    std::string m_name;
    P* m_point = nullptr;
};

// Constant or variable to an output of kind P.
template <class P>
class TOutputCmd : public TPointCmd<P> {
protected:
    void doReset() override { this->resolve(true, true); }
    void write(std::uint32_t value);
};

class CCmdIOPAnalogOutputSetValue : public CMDI::TCmd<CCmdIOPAnalogOutputSetValue, TOutputCmd<IAnalogOutput>> {
    QEL_COMMAND(CCmdIOPAnalogOutputSetValue);
    void serialize(SERI::ISerContext& c) override;

private:
    void execute() override { write(static_cast<std::uint32_t>(m_value)); }
    std::int32_t m_value = 0;
};

class CCmdIOPDigitalOutputSetValue : public CMDI::TCmd<CCmdIOPDigitalOutputSetValue, TOutputCmd<IDigitalOutput>> {
    QEL_COMMAND(CCmdIOPDigitalOutputSetValue);
    void serialize(SERI::ISerContext& c) override;

private:
    void execute() override { write(static_cast<std::uint32_t>(m_value)); }
    std::int32_t m_value = 0;
};

template <class P>
class TVariableToOutputCmd : public TOutputCmd<P> {
public:
    void serialize(SERI::ISerContext& c) override;

protected:
    void execute() override;
    std::string m_variable;
};

class CCmdIOPVariableToAnalogOutput
    : public CMDI::TCmd<CCmdIOPVariableToAnalogOutput, TVariableToOutputCmd<IAnalogOutput>> {
    QEL_COMMAND(CCmdIOPVariableToAnalogOutput);
};

class CCmdIOPVariableToDigitalOutput
    : public CMDI::TCmd<CCmdIOPVariableToDigitalOutput, TVariableToOutputCmd<IDigitalOutput>> {
    QEL_COMMAND(CCmdIOPVariableToDigitalOutput);
};

// An input of kind P into "Variable".
template <class P>
class TInputToVariableCmd : public TPointCmd<P> {
public:
    void serialize(SERI::ISerContext& c) override;

protected:
    void doReset() override { this->resolve(true, true); }
    std::string m_variable;
};

// The digital input's value into the variable; a missing input traced at the level given.
class CDigitalInputToVariableCmd : public TInputToVariableCmd<IDigitalInput> {
protected:
    void readInto(std::int32_t invalidLevel);
};

class CCmdIOPDigitalInputToVariable
    : public CMDI::TCmd<CCmdIOPDigitalInputToVariable, CDigitalInputToVariableCmd> {
    QEL_COMMAND(CCmdIOPDigitalInputToVariable);

private:
    void execute() override;
};

class CCmdIOPDigitalInputToVariableEx
    : public CMDI::TCmd<CCmdIOPDigitalInputToVariableEx, CDigitalInputToVariableCmd> {
    QEL_COMMAND(CCmdIOPDigitalInputToVariableEx);
    void serialize(SERI::ISerContext& c) override;

private:
    void doReset() override { resolve(m_startup, m_enable); }
    void execute() override;
    // Closes the input when "Disable" says so.
    void doTerminate() override;

    bool m_enable = false;
    bool m_startup = false;
    bool m_disable = false;
};

class CCmdIOPAnalogInputToVariable
    : public CMDI::TCmd<CCmdIOPAnalogInputToVariable, TInputToVariableCmd<IAnalogInput>> {
    QEL_COMMAND(CCmdIOPAnalogInputToVariable);

private:
    void execute() override;
};

class CCmdIOPMachinePositionToVariable
    : public CMDI::TCmd<CCmdIOPMachinePositionToVariable, TInputToVariableCmd<IMachinePosition>> {
    QEL_COMMAND(CCmdIOPMachinePositionToVariable);

private:
    void execute() override;
};

class CCmdIOPRangesToVariables : public CMDI::TCmd<CCmdIOPRangesToVariables, TPointCmd<INumericIOPoint>> {
    QEL_COMMAND(CCmdIOPRangesToVariables);
    void serialize(SERI::ISerContext& c) override;

private:
    void doReset() override { resolve(false, false); }
    void execute() override;

    std::string m_variableMinRange;
    std::string m_variableMaxRange;
};

class CCmdIOPDigitalInputCheckValue : public CMDI::TCmd<CCmdIOPDigitalInputCheckValue, TPointCmd<IDigitalInput>> {
    QEL_COMMAND(CCmdIOPDigitalInputCheckValue);
    void serialize(SERI::ISerContext& c) override;

private:
    void doReset() override { resolve(true, true); }
    void execute() override;
    void onTimeout() override;
    bool matches();
    // The next polling time-out; false (traced, failed) when none can be started.
    bool poll();

    std::int32_t m_timeoutMs = 0;
    std::int32_t m_value = 0;
    std::int32_t m_pollingTimeMs = 0;
    std::int64_t m_elapsedMs = 0;
};

}  // namespace IOPI
