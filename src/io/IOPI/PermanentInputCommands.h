// Script commands that tie a session variable to an input while they run (from their success
// until the script ends):
//
//   CCmdIOPInputToVariablePermanently   "Name", "Variable", "PollingTimeMs": keeps the variable
//       at the input's reading (as an unsigned 32-bit number): every PollingTimeMs when above
//       0, on every edge of a digital input when below 0, once for 0.
//   CCmdIOPInputTiesVariablePermanently "Name", "Variable", "PollingTimeMs", "InitialValue",
//       "RangeMin", "RangeMax": reads the input as a wrapping counter (machine position 0 to
//       143, else the point's range) and moves the variable, from InitialValue, by every
//       change, held to RangeMin..RangeMax.
//
// PollingTimeMs names a session variable (the period then follows its changes) or holds a
// number as C reads "%li" (decimal, 0x hex, leading-zero octal; the rest ignored). A period of
// 655,360 ms or more, or one with no free timer, is refused with an Error line (failing the
// start, or leaving the refreshing off after a change of the period variable).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CVariableObserver.h"
#include "commands/CMDI/CommandClass.h"

namespace IOPI {

class IAnalogInput;
class IDigitalInput;
class IMachinePosition;
class ISpeedMeasuring;

// What both commands share: the input, the period and its variable.
class CPermanentInputCmd : public CMDI::ICmd, public CMDI::CVariableObserver {
public:
    CPermanentInputCmd();
    ~CPermanentInputCmd() override;

protected:
    class CPollTimer;

    // Each expiry of the periodic timer, on the session's thread.
    virtual void onTick() = 0;
    // Finds the input by the kinds in order (the speed kind when asked); startup, enable.
    void resolve(bool speed);
    // The period of PollingTimeMs; false (traced, failed) when it is no variable or number.
    bool takePeriod(std::int32_t& period);
    // Starts the periodic timer; false (traced) for a period the timer cannot take.
    bool startPolling(std::int32_t period);
    void stopPolling();
    // Whether the change is one of the period variable of an active command.
    bool isPeriodChange(const std::string& name) const { return m_active && name == m_pollingTimeMs; }
    void failUnread();
    void setVariable(double value);

    std::string m_name;
    std::string m_variable;
    std::string m_pollingTimeMs;
    bool m_active = false;
    IDigitalInput* m_digital = nullptr;
    IAnalogInput* m_analog = nullptr;
    IMachinePosition* m_position = nullptr;
    ISpeedMeasuring* m_speed = nullptr;

private:
    // Made on the session's thread at the first start.
    std::unique_ptr<CPollTimer> m_timer;
};

class CCmdIOPInputToVariablePermanently
    : public CMDI::TCmd<CCmdIOPInputToVariablePermanently, CPermanentInputCmd> {
    QEL_COMMAND(CCmdIOPInputToVariablePermanently);
    class CInterruptReceiver;

    CCmdIOPInputToVariablePermanently();
    ~CCmdIOPInputToVariablePermanently() override;
    void serialize(SERI::ISerContext& c) override;
    // Reads the input into the variable; false when nothing was read.
    bool readAndPublish();

private:
    void doReset() override { resolve(true); }
    void execute() override;
    void doTerminate() override;
    void onTick() override { readAndPublish(); }
    void onVariableChanged(const std::string& name, double value) override;
    void startInterrupts();
    void stopInterrupts();

    std::unique_ptr<CInterruptReceiver> m_receiver;
};

class CCmdIOPInputTiesVariablePermanently
    : public CMDI::TCmd<CCmdIOPInputTiesVariablePermanently, CPermanentInputCmd> {
    QEL_COMMAND(CCmdIOPInputTiesVariablePermanently);
    void serialize(SERI::ISerContext& c) override;

private:
    void doReset() override;
    void execute() override;
    void doTerminate() override;
    void onTick() override { update(); }
    void onVariableChanged(const std::string& name, double value) override;
    bool readRaw(std::int32_t& raw);
    // One step of the counter: moves the value by the change of the input, held to the range.
    void update();

    double m_value = 0.0;  // "InitialValue": the start value, then the latest
    double m_rangeMin = 0.0;
    double m_rangeMax = 0.0;
    std::int32_t m_inputMin = 0;
    std::int32_t m_inputMax = 0;
    std::int32_t m_lastRaw = 0;
};

}  // namespace IOPI
