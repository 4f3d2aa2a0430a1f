// The commands that show what a script does: each writes one line on the script's trace
// channel ("<class name>: <text>") and sends the text, with the session id, as script output
// (CMsgCMDOutput). "Level" is "Info" (4), "Warning" (3) or "Error" (2); any other word is 4.
// CCmdTrace writes "Text"; CCmdTraceVariable "Text", the value of "Variable" and "TextAfter"
// (the value whole, else with two decimals); CCmdTraceVariables the pieces of "Variables"
// (VariableText.h), values with four decimals ("FileName" has no effect).
//
// CCmdLogVariables collects the pieces of "Variables" in a log line that the session keeps
// across commands; the one with "NewLine" (the default) ends the line and hands it to the
// trace controller's file log under its "FileName". It fails while the trace controller
// does not log to files.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CCmdSession.h"
#include "commands/CMDI/CMsgCMDOutput.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

// The shape of the trace commands: the level word and the output of one line.
class CTraceOutputCmd : public ICmd, public CMsgCMDOutput::CMsgCMDOutputSender {
public:
    // The trace level of a level word.
    static std::int32_t levelOf(const std::string& word);

protected:
    // Traces the text at the level of m_level and sends it as the session's output.
    void output(const std::string& text);

    std::string m_level;
};

class CCmdTrace : public TCmd<CCmdTrace, CTraceOutputCmd> {
    QEL_COMMAND(CCmdTrace);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_text;
};

class CCmdTraceVariable : public TCmd<CCmdTraceVariable, CTraceOutputCmd> {
    QEL_COMMAND(CCmdTraceVariable);

    // The longest line, in characters; a longer one is cut.
    static constexpr std::size_t maxLength = 99;

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

    // "<text> <value> <after>": a whole value as such, any other rounded to single precision
    // with two decimals.
    static std::string compose(const std::string& text, double value, const std::string& after);

private:
    std::string m_text;
    std::string m_variable;
    std::string m_textAfter;
};

class CCmdTraceVariables : public TCmd<CCmdTraceVariables, CTraceOutputCmd> {
    QEL_COMMAND(CCmdTraceVariables);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_fileName;
    std::string m_variables;
};

class CCmdLogVariables : public TCmd<CCmdLogVariables> {
    QEL_COMMAND(CCmdLogVariables);

    // The log line of a session.
    class CLogContext : public ICmdContext {
    public:
        void appendText(const std::string& text) { m_line += text; }
        // "%d" for a whole value, else "%.2f".
        void appendValue(double value);
        const std::string& getLine() const { return m_line; }
        // Hands the line to the file log of the name and starts a new one.
        void writeLine(const std::string& fileName);

    private:
        std::string m_line;
    };

    void serialize(SERI::ISerContext& context) override;
    void execute() override;

private:
    std::string m_fileName;
    std::string m_variables;
    bool m_newLine = false;
};

}  // namespace CMDI
