/*
 * Runs one script at a time through an executer and turns its output and its end into the status
 * line and test responses. A non-null m_executer means that a script is running, and the callbacks
 * and receivers do nothing without one. What start sets up, namely the modes, the output
 * subscription, the executer and one reference, is undone together by end or abandonScript. The
 * executer's callbacks, a foreign response and a start for another mode all finish in end.
 */
#include "ui/UICSrc/CUICSrcScriptRunner.h"

#include <cstdio>

#include "system/SYMI/RunModes.h"
#include "ui/UICSrc/TraceChannel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICSrc {

namespace {

constexpr std::int32_t kFirstScriptSubMode = 3;
constexpr std::int32_t kLastScriptSubMode = SYMI::LAST_SUBMODE - 1;

template <class... Items>
void trace(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

}  // namespace

// Command output is of interest only while a script runs, so the receiver stays unsubscribed until
// start.
CUICSrcScriptRunner::CUICSrcScriptRunner()
{
    CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver::unsubscribe();
    // The runner's own responses are not news to it.
    using Sender = SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender;
    SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseReceiver::setPairedSender(static_cast<Sender*>(this));
}

CUICSrcScriptRunner::~CUICSrcScriptRunner()
{
    leaveAll();
    if (m_executer != nullptr) m_executer->terminate();
}

std::string CUICSrcScriptRunner::scriptName(std::int32_t subMode)
{
    if (subMode < kFirstScriptSubMode || subMode > kLastScriptSubMode) return {};
    return std::string(kArchive) + "|" + SYMI::getSubModeText(subMode) + ".xml";
}

// Start and step take the same path. Stop only sets the abort variable: the runner stays busy
// until the executer or a response reports the end.
void CUICSrcScriptRunner::run(std::int32_t runMode, std::int32_t subMode, std::int32_t command)
{
    if (command < SRCI::CMsgSRCTestCommand::eStart || command > SRCI::CMsgSRCTestCommand::eStop) {
        trace(TCSI::Level::Warning, "CICSrcScriptRunner: unknown test command ", command, "!");
        return;
    }
    if (command == SRCI::CMsgSRCTestCommand::eStop) {
        if (m_executer != nullptr) m_executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1.0);
        return;
    }
    if (m_executer != nullptr) {
        // Both numbers must match: with run mode 2, sub-mode 5 running, a start for 2/5 is
        // ignored, while one for 2/6 ends the script and goes on.
        if (runMode == m_runMode && subMode == m_subMode) {
            trace(TCSI::Level::Warning, "CICSrcScriptRunner: script is already started!");
            return;
        }
        // The end gives back the script's reference and start still uses the runner afterwards, so
        // the caller must hold a reference of its own.
        trace(TCSI::Level::Warning, "CICSrcScriptRunner: delete previous running script before starting new one!");
        // The test it ran has failed as far as anyone waiting for it can tell.
        end(false, true);
    }
    start(runMode, subMode);
}

void CUICSrcScriptRunner::start(std::int32_t runMode, std::int32_t subMode)
{
    const std::string name = scriptName(subMode);
    if (name.empty()) {
        // Sub-modes 0 to 2 are valid modes without a script and pass silently; -1 or 170 is
        // traced.
        if (subMode < 0 || subMode > kLastScriptSubMode) {
            trace(TCSI::Level::Warning, "CICSrcScriptRunner: no script for sub-mode ", subMode, "!");
        }
        return;
    }
    m_runMode = runMode;
    m_subMode = subMode;
    trace(TCSI::Level::Info, "CICSrcScriptRunner: run Script: ", name);
    auto* executer = new CMDI::CCmdExecuter;
    // On a failed load nothing is subscribed or referenced yet, so only the modes and the executer
    // are undone. The text tells of the failure and no response is sent.
    if (!executer->loadScript(name)) {
        m_runMode = kNoRunMode;
        m_subMode = kNoSubMode;
        executer->terminate();
        setText("Failed to Load: " + name);
        return;
    }
    // The executer is stored and the reference taken before execute, because the callbacks ignore
    // an end while m_executer is null and end releases that reference.
    m_executer = executer;
    addRef();
    m_text = "Running...";
    CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver::subscribe();
    m_sessionId = executer->execute(this, false);
    notifyAll();
    SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender::send(std::int32_t(SRCI::CMsgSRCTestResponse::eRunning));
}

// Needs a running script; each caller checks m_executer first. The runner is idle before the
// response and the notification go out, so whoever reacts to them finds no script running. Without
// respond, only the line changes.
void CUICSrcScriptRunner::end(bool passed, bool respond)
{
    m_runMode = kNoRunMode;
    m_subMode = kNoSubMode;
    CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver::unsubscribe();
    m_executer->terminate();
    m_executer = nullptr;
    m_text = passed ? "Successful!" : "Test failed!";
    const std::int32_t response = passed ? SRCI::CMsgSRCTestResponse::ePassed : SRCI::CMsgSRCTestResponse::eFailed;
    // A script that reported its end itself ends within the step that sent it, before that
    // message reaches the runner: it is not repeated.
    if (respond && SRCI::CMsgSRCTestResponse::getLastResponse() != response) {
        SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseSender::send(response);
    }
    notifyAll();
    release();
}

// The check also guards the reference: without a script none was taken, and a release would give
// back someone else's.
void CUICSrcScriptRunner::abandonScript()
{
    if (m_executer == nullptr) return;
    m_runMode = kNoRunMode;
    m_subMode = kNoSubMode;
    CMDI::CMsgCMDOutput::CMsgCMDOutputReceiver::unsubscribe();
    m_executer->terminate();
    m_executer = nullptr;
    release();
}

void CUICSrcScriptRunner::setText(const std::string& text)
{
    m_text = text;
    notifyAll();
}

void CUICSrcScriptRunner::clearText()
{
    setText({});
}

// The provider is made once over the member buffer, and later calls only rewrite the buffer. It
// holds 99 characters and the terminator, so a line of 120 loses its last 21.
UIF::IUIFTextProvider* CUICSrcScriptRunner::getValueTextProvider()
{
    std::snprintf(m_textBuffer, sizeof m_textBuffer, "%s", m_text.c_str());
    if (m_textProvider.isNull()) m_textProvider = new UIF::CUIFSimpleTextProvider(m_textBuffer, false);
    return m_textProvider.get();
}

void CUICSrcScriptRunner::onExecuterFailed()
{
    if (m_executer != nullptr) end(false, true);
}

void CUICSrcScriptRunner::onExecuterSuccessful()
{
    if (m_executer != nullptr) end(true, true);
}

// Output of other sessions is dropped. Each line replaces the one before it.
void CUICSrcScriptRunner::receive(const CMDI::CMsgCMDOutput& message)
{
    if (m_executer == nullptr || std::uint32_t(message.getSessionId()) != m_sessionId) return;
    setText(message.getText());
}

// The answer itself is not looked at: OK asks for the abort just as Cancel does.
void CUICSrcScriptRunner::receive(const SRCI::CMsgSRCTestUserConfirmed&)
{
    if (m_executer != nullptr) m_executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1.0);
}

// Running and stepping responses change nothing here. The end may delete the runner, so after it
// only the message may be read, as the second test does.
void CUICSrcScriptRunner::receive(const SRCI::CMsgSRCTestResponse& message)
{
    if (m_executer == nullptr) return;
    // Whoever sent it has told everyone already.
    if (message.getResponse() == SRCI::CMsgSRCTestResponse::ePassed) end(true, false);
    if (message.getResponse() == SRCI::CMsgSRCTestResponse::eFailed) end(false, false);
}

}  // namespace UICSrc
