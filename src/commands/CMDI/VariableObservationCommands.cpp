/*
 * Lets a script publish a variable, wait for the time it holds, copy a file or end its session.
 * The two observing commands first read the variable in execute and fail when it is missing; later
 * changes reach them through onVariableChanged, which filters by name because the observer is not
 * tied to one variable. They differ in lifetime: the publishing command succeeds at once and goes
 * on following the variable, while the waiting one stays running until its time-out or a value
 * that ends it.
 */
#include "commands/CMDI/VariableObservationCommands.h"

#include "commands/CMDI/TraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

CCmdObserveVariable::CCmdObserveVariable() = default;
CCmdObserveVariable::~CCmdObserveVariable() = default;

void CCmdObserveVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Variable", m_variable);
}

// A second reset replaces the observable of the first.
void CCmdObserveVariable::doReset()
{
    // Destroys the old observable first; the assignment alone would build the new one before that,
    // and two with the same name would exist for a moment.
    m_observable.reset();
    m_observable = std::make_unique<TCSI::CObservableFloat>(m_variable, CMDI::traceChannel(), 0.0f);
}

void CCmdObserveVariable::execute()
{
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    if (variables == nullptr || !variables->getVariable(m_variable, value)) {
        return failWith("Context contains no variable: " + m_variable);
    }
    if (m_observable != nullptr) {
        // Publishes the present value in place of the initial 0, without waiting for a change.
        m_observable->set(static_cast<float>(value));
        observe(variables);
    }
    notifySuccessful();
}

void CCmdObserveVariable::onVariableChanged(const std::string& name, double value)
{
    // There is no isRunning check, since changes are meant to arrive after the run has succeeded.
    // After doTerminate the observable is null and changes are ignored.
    if (name == m_variable && m_observable != nullptr) m_observable->set(static_cast<float>(value));
}

void CCmdWaitVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Variable", m_variable);
}

// The range test comes before the cast, which would be undefined for a larger value. 1.9 gives 1,
// 0.5 and 2147483648.0 give 0, and so does NaN, which fails both comparisons.
std::int32_t CCmdWaitVariable::waitMs(double value)
{
    return value >= 1.0 && value < 2147483648.0 ? static_cast<std::int32_t>(value) : 0;
}

void CCmdWaitVariable::execute()
{
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    if (variables == nullptr || !variables->getVariable(m_variable, value)) {
        return failWith("Context contains no variable: " + m_variable);
    }
    // Written as a negation so that NaN also counts as nothing to wait for. A value such as 0.5
    // passes on and fails below.
    if (!(value > 0.0)) return notifySuccessful();
    const std::int32_t ms = waitMs(value);
    if (ms == 0) {
        std::string text = "Variable: " + m_variable + " holds no wait of 1 to 2147483647 ms: ";
        UTIL::appendFixed(text, value, 6);
        return failWith(text);
    }
    observe(variables);
    startTimeout(ms);
}

// A wait that runs keeps its length: the time-out takes no second start.
void CCmdWaitVariable::onVariableChanged(const std::string& name, double value)
{
    // onTimeout does not itself stop observing, so a change may still come after the wait;
    // isRunning keeps it from reporting a second end.
    if (!isRunning() || name != m_variable) return;
    // A change to 0.5 matches neither branch and leaves the wait running, although the same value
    // at the start fails the command.
    if (!(value > 0.0)) {
        notifySuccessful();
    } else if (const std::int32_t ms = waitMs(value)) {
        startTimeout(ms);
    }
}

void CCmdCopyFile::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SourcePath", m_sourcePath);
    SERI::stream(context, "DestinationPath", m_destinationPath);
    SERI::streamOptional(context, "BackupNr", m_backupNr, 0);
}

// "log.txt" with 2 becomes "log2.txt", and "log" becomes "log2"; no separator is added.
std::string CCmdCopyFile::numbered(const std::string& destination, std::int32_t backupNr)
{
    if (backupNr <= 0) return destination;
    const std::size_t dot = destination.rfind('.');
    const std::size_t at = dot == std::string::npos ? destination.size() : dot;
    return destination.substr(0, at) + std::to_string(backupNr) + destination.substr(at);
}

// The file-access layer keeps both paths below the data root.
void CCmdCopyFile::execute()
{
    const std::string destination = numbered(m_destinationPath, m_backupNr);
    if (SERI::CUtilities::copyFile(m_sourcePath, destination)) return notifySuccessful();
    failWith("Failed to copy from " + m_sourcePath + " to " + destination);
}

void CCmdAbortSession::execute()
{
    // Reports no result of its own; the end of the run is left to the session.
    getSession()->abortSession();
}

}  // namespace CMDI
