/*
 * Turns texts and variable values into lines for the trace channel, the receivers of script output
 * or a file log. The trace commands build a whole line in execute and pass it to the shared
 * output. The log command instead appends to a line held in a session context, so several commands
 * can fill it before one writes it out. Variables are looked up at the moment of the run, and
 * success is reported last, after the text has been handed on or stored.
 */
#include "commands/CMDI/TraceCommands.h"

#include "commands/CMDI/NumberConversion.h"
#include "commands/CMDI/TraceChannel.h"
#include "commands/CMDI/VariableText.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

namespace {

// A piece's value when it names a variable of the store (which may be null).
bool valueOf(const CCmdSession::CVariableContext* variables, const std::string& piece, double& value)
{
    return variables != nullptr && variables->getVariable(piece, value);
}

}  // namespace

// The match is exact and case-sensitive, so "error" or an empty Level also traces as Info.
std::int32_t CTraceOutputCmd::levelOf(const std::string& word)
{
    if (word == "Warning") return TCSI::Level::Warning;
    if (word == "Error") return TCSI::Level::Error;
    return TCSI::Level::Info;
}

void CTraceOutputCmd::output(const std::string& text)
{
    trace(text, levelOf(m_level));
    CMsgCMDOutput::CMsgCMDOutputSender::send(static_cast<std::int32_t>(getSession()->getSessionId()), text);
}

void CCmdTrace::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Level", m_level);
    SERI::stream(context, "Text", m_text);
}

void CCmdTrace::execute()
{
    output(m_text);
    notifySuccessful();
}

void CCmdTraceVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Level", m_level);
    SERI::stream(context, "Text", m_text);
    SERI::stream(context, "Variable", m_variable);
    SERI::stream(context, "TextAfter", m_textAfter);
}

// With text "T" and after "ms", 3.0 gives "T 3 ms" and 2.5 gives "T 2.50 ms". A whole number
// outside the signed 32-bit range takes the decimal branch: 3000000000 gives "3000000000.00". Both
// blanks are added even when a text is empty.
std::string CCmdTraceVariable::compose(const std::string& text, double value, const std::string& after)
{
    std::string line = text + " ";
    std::int32_t whole = 0;
    if (isWhole(value, whole)) {
        UTIL::appendNumber(line, whole);
    } else {
        UTIL::appendFixed(line, static_cast<double>(static_cast<float>(value)), 2);
    }
    line += " " + after;
    // The cut takes the end of the line, so a Text of 99 characters or more leaves no room for the
    // value.
    if (line.size() > maxLength) line.resize(maxLength);
    return line;
}

void CCmdTraceVariable::execute()
{
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    if (!valueOf(variables, m_variable, value)) return failWith("Context contains no variable: " + m_variable);
    output(compose(m_text, value, m_textAfter));
    notifySuccessful();
}

void CCmdTraceVariables::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Level", m_level);
    SERI::stream(context, "FileName", m_fileName);
    SERI::stream(context, "Variables", m_variables);
}

void CCmdTraceVariables::execute()
{
    const CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    if (variables == nullptr) return failWith("error context");
    const CVariableText split = CVariableText::split(m_variables);
    std::string text;
    // An unquoted "n x" with x = 5 and no variable n gives "n 5.0000 ". The quoted form 'n='x
    // gives "n=5", because whole values and plain pieces get no blank there; with x = 2.5 it gives
    // "n=2.5000 ", where the blank after the decimals stays.
    for (const std::string& piece : split.pieces) {
        double value = 0.0;
        std::int32_t whole = 0;
        if (!valueOf(variables, piece, value)) {
            text += split.quoted ? piece : piece + " ";
        } else if (split.quoted && isWhole(value, whole)) {
            UTIL::appendNumber(text, whole);
        } else {
            UTIL::appendFixed(text, value, 4);
            text += " ";
        }
    }
    output(text);
    notifySuccessful();
}

// Unlike CCmdTraceVariable::compose, this formats the double without rounding it to single
// precision first.
void CCmdLogVariables::CLogContext::appendValue(double value)
{
    std::int32_t whole = 0;
    if (isWhole(value, whole)) {
        UTIL::appendNumber(m_line, whole);
    } else {
        UTIL::appendFixed(m_line, value, 2);
    }
}

void CCmdLogVariables::CLogContext::writeLine(const std::string& fileName)
{
    TCSI::CTraceWriterPtr writer = CMDI::traceChannel().getLogStream(fileName.c_str());
    if (BTI::ITypedWriter* w = writer.get()) w->writeCString(m_line.c_str());
    // Cleared even when no writer was available: that line is dropped, and the next command starts
    // with an empty one.
    m_line.clear();
}

void CCmdLogVariables::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "FileName", m_fileName);
    SERI::stream(context, "Variables", m_variables);
    SERI::streamOptional(context, "NewLine", m_newLine, true);
}

void CCmdLogVariables::execute()
{
    const CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    CLogContext& log = getSession()->getContext<CLogContext>();
    // Failing before the first append leaves the line as earlier commands filled it, so a later
    // run can still complete it.
    if (variables == nullptr || !CMDI::traceChannel().isLogging()) return failWith("error context");
    const CVariableText split = CVariableText::split(m_variables);
    for (const std::string& piece : split.pieces) {
        double value = 0.0;
        if (!valueOf(variables, piece, value)) {
            log.appendText(split.quoted ? piece : piece + " ");
        } else {
            log.appendValue(value);
            // Only values get the comma: an unquoted "n x" with x = 12 and no variable n adds "n
            // 12, ".
            if (!split.quoted) log.appendText(", ");
        }
    }
    if (m_newLine) log.writeLine(m_fileName);
    notifySuccessful();
}

}  // namespace CMDI
