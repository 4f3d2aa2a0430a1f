/*
 * Carries out one-shot commands on a single named point. Reset looks the point up and keeps it in
 * m_point; execute goes through pointOrFail first, then reads or writes and reports the result.
 * The templates hold the steps shared by the point kinds, and the concrete commands add their
 * fields and messages. The value check is the one command here that may stay running: execute and
 * onTimeout take turns through poll until the value matches or the time is up.
 */
#include "io/IOPI/PointCommands.h"

#include "commands/CMDI/CCmdSession.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IMachinePosition.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

namespace {

// Left without a general definition, so a kind needs its own specialisation before TOutputCmd can
// be used with it. The names end in a space because the point's name is appended directly.
template <class P>
const char* kindName();
template <>
const char* kindName<IAnalogOutput>()
{
    return "AnalogOutput ";
}
template <>
const char* kindName<IDigitalOutput>()
{
    return "DigitalOutput ";
}

}  // namespace

// A lookup that finds nothing leaves m_point null, so the next reset tries again. Once the point
// is known the call returns at once, and the two flags have no further effect.
template <class P>
void TPointCmd<P>::resolve(bool startup, bool enable)
{
    if (m_point != nullptr) return;
    IIOPointMGR* points = IIOPointMGR::getInstance();
    if (points == nullptr || !points->existsIOPoint(m_name)) return;
    m_point = P::fromIOPoint(points->getIOPoint(m_name));
    if (m_point == nullptr) return;
    if (startup) m_point->startup();
    if (enable) m_point->enable();
}

// The level is a parameter because one command reports a missing input as a warning and the others
// as an error. On null the command has already failed, so the caller just returns.
template <class P>
P* TPointCmd<P>::pointOrFail(const char* invalid, std::int32_t level)
{
    if (m_point == nullptr) {
        this->trace(invalid + m_name, level);
        this->notifyFailed();
    }
    return m_point;
}

template <class P>
void TPointCmd<P>::publish(const std::string& variable, std::int32_t reading)
{
    // The sign is kept: a reading of -1 is stored as -1, whereas the permanent input command
    // stores it as 4294967295.
    this->getSession()->getVariableContext(true)->setVariable(variable, static_cast<double>(reading));
    this->notifySuccessful();
}

template <class P>
void TOutputCmd<P>::write(std::uint32_t value)
{
    // The temporary string lives until the end of this full expression, so the pointer from c_str
    // stays valid during the call.
    P* point = this->pointOrFail((std::string("Invalid ") + kindName<P>()).c_str(), TCSI::Level::Error);
    if (point == nullptr) return;
    if (point->setValue(value)) {
        this->notifySuccessful();
    } else {
        this->failWith(std::string("Value could not be set on ") + kindName<P>() + this->m_name);
    }
}

template <class P>
void TVariableToOutputCmd<P>::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", this->m_name);
    SERI::stream(c, "Variable", m_variable);
}

template <class P>
void TVariableToOutputCmd<P>::execute()
{
    // Checked before the variable, so that a missing point is the error reported when both are
    // missing. The same check inside write then passes.
    if (this->pointOrFail((std::string("Invalid ") + kindName<P>()).c_str(), TCSI::Level::Error) == nullptr) return;
    CMDI::CCmdSession::CVariableContext* variables = this->getSession()->getVariableContext(false);
    std::int32_t value = 0;
    if (variables == nullptr || !variables->getVariableAsLong(m_variable, value)) {
        this->failWith("Context contains no variable: " + m_variable);
        return;
    }
    // A negative value goes out as its 32-bit pattern: -2 becomes 4294967294.
    this->write(static_cast<std::uint32_t>(value));
}

template <class P>
void TInputToVariableCmd<P>::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", this->m_name);
    SERI::stream(c, "Variable", m_variable);
}

// The member definitions above are visible in this source file alone, so each kind used by a
// command in the header must be instantiated here; one left out ends in unresolved symbols at link
// time.
template class TPointCmd<IAnalogInput>;
template class TPointCmd<IAnalogOutput>;
template class TPointCmd<IDigitalInput>;
template class TPointCmd<IDigitalOutput>;
template class TPointCmd<IMachinePosition>;
template class TPointCmd<INumericIOPoint>;
template class TOutputCmd<IAnalogOutput>;
template class TOutputCmd<IDigitalOutput>;
template class TVariableToOutputCmd<IAnalogOutput>;
template class TVariableToOutputCmd<IDigitalOutput>;
template class TInputToVariableCmd<IAnalogInput>;
template class TInputToVariableCmd<IDigitalInput>;
template class TInputToVariableCmd<IMachinePosition>;

void CCmdIOPAnalogOutputSetValue::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Value", m_value);
}

void CCmdIOPDigitalOutputSetValue::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Value", m_value);
}

// The level applies to a missing input. A failed read is traced as a warning in both commands that
// use this, and still fails them.
void CDigitalInputToVariableCmd::readInto(std::int32_t invalidLevel)
{
    IDigitalInput* input = pointOrFail("Invalid DigitalInput ", invalidLevel);
    if (input == nullptr) return;
    std::int32_t value = 0;
    if (input->getValue(value)) {
        publish(m_variable, value);
    } else {
        trace("Cant read from DigitalInput " + m_name, TCSI::Level::Warning);
        notifyFailed();
    }
}

void CCmdIOPDigitalInputToVariable::execute()
{
    readInto(TCSI::Level::Error);
}

void CCmdIOPDigitalInputToVariableEx::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "Enable", m_enable);
    SERI::stream(c, "Startup", m_startup);
    SERI::stream(c, "Disable", m_disable);
}

void CCmdIOPDigitalInputToVariableEx::execute()
{
    readInto(TCSI::Level::Warning);
}

void CCmdIOPDigitalInputToVariableEx::doTerminate()
{
    // The check for null matters because a command whose lookup failed can be terminated too.
    if (m_point != nullptr && m_disable) m_point->disable();
}

void CCmdIOPAnalogInputToVariable::execute()
{
    IAnalogInput* input = pointOrFail("Invalid AnalogInput ", TCSI::Level::Error);
    if (input == nullptr) return;
    std::int32_t value = 0;
    if (input->getValue(value, 1)) {
        publish(m_variable, value);
    } else {
        failWith("Cant read from AnalogInput " + m_name);
    }
}

void CCmdIOPMachinePositionToVariable::execute()
{
    IMachinePosition* position = pointOrFail("Invalid MachinePosition ", TCSI::Level::Error);
    if (position == nullptr) return;
    std::int32_t value = 0;
    if (position->getPosition(value)) {
        publish(m_variable, value);
    } else {
        failWith("Cant read from MachinePosition " + m_name);
    }
}

void CCmdIOPRangesToVariables::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "VariableMinRange", m_variableMinRange);
    SERI::stream(c, "VariableMaxRange", m_variableMaxRange);
}

void CCmdIOPRangesToVariables::execute()
{
    // The range is asked of the point without starting it up or enabling it, as this command's
    // reset passes false for both flags.
    INumericIOPoint* point = pointOrFail("Invalid numeric IOPoint ", TCSI::Level::Error);
    if (point == nullptr) return;
    CMDI::CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    variables->setVariable(m_variableMinRange, static_cast<double>(point->getRangeMin()));
    variables->setVariable(m_variableMaxRange, static_cast<double>(point->getRangeMax()));
    notifySuccessful();
}

void CCmdIOPDigitalInputCheckValue::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "Name", m_name);
    SERI::stream(c, "Value", m_value);
    SERI::stream(c, "PollingTimeMs", m_pollingTimeMs);
}

// Needs a non-null m_point, which execute checks before the first call. A failed read counts as no
// match, so polling goes on.
bool CCmdIOPDigitalInputCheckValue::matches()
{
    std::int32_t value = 0;
    return m_point->getValue(value) && value == m_value;
}

// Arms one time-out at a time, and onTimeout calls this again for the next. The checks come before
// startTimeout, so a bad period or a lack of timers ends the command instead of leaving it
// waiting.
bool CCmdIOPDigitalInputCheckValue::poll()
{
    if (m_pollingTimeMs <= 0) {
        failWith("PollingTimeMs must be above 0, not " + std::to_string(m_pollingTimeMs));
        return false;
    }
    if (MSGI::CTimerCBMgr::instance().getFreeCount() <= 0) {
        failWith("no free timer to poll " + m_name);
        return false;
    }
    startTimeout(m_pollingTimeMs);
    return true;
}

// The first reading comes before the polling settings are looked at, so an input that already
// matches succeeds even with a PollingTimeMs of 0. The elapsed time starts afresh for each run.
void CCmdIOPDigitalInputCheckValue::execute()
{
    if (pointOrFail("Invalid DigitalInput ", TCSI::Level::Error) == nullptr) return;
    if (matches()) {
        notifySuccessful();
        return;
    }
    if (m_timeoutMs == 0) {
        notifyFailed();
        return;
    }
    m_elapsedMs = 0;
    poll();
}

// The input is read before the limit is tested, so a match at the last poll still succeeds.
void CCmdIOPDigitalInputCheckValue::onTimeout()
{
    if (matches()) {
        notifySuccessful();
        return;
    }
    if (m_timeoutMs > 0) {
        // Time is counted in whole polling periods, not by a clock. With TimeoutMs 250 and
        // PollingTimeMs 100 the sum goes 100, 200, 300, and the command fails at the third poll.
        // The 64-bit sum cannot overflow when two large 32-bit settings are combined.
        m_elapsedMs += m_pollingTimeMs;
        if (m_elapsedMs >= m_timeoutMs) {
            notifyFailed();
            return;
        }
    }
    poll();
}

}  // namespace IOPI
