/*
 * Runs command scripts that arrive as framed messages on a serial protocol port and sends back
 * their results as XML. The protocol callbacks only set flags and post events; the working state
 * takes these on the interpreter's thread, where a request is unframed, loaded into a new executer
 * and started. The executer's callback later builds the answer frame and clears m_executer, the
 * pointer that tells whether a script is running. A request that has to wait for a departed tool's
 * script stays in m_deferred until a further received event runs it.
 */
#include "commands/CSI/CCommandScriptInterpreter.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "commands/CSI/CSIEvents.h"
#include "commands/CSI/TraceChannel.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "serialisation/BTI/ITypedReader.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CObj2XMLStreamer.h"
#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/Serialize.h"

namespace CSI {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

// These two lengths must match kCommandTag (13 characters) and kCommandEndTag (14); a changed tag
// needs a changed length, or parseFrame() finds no frame.
constexpr std::size_t kTagLength = 13;
constexpr std::size_t kEndTagLength = 14;
constexpr const char* kScriptEnd = "</OBJECT>";

// The length field: blanks, then the digits of an unsigned 32-bit number; what follows the
// digits within the field is not looked at.
bool parseLength(std::string_view field, std::uint32_t& length)
{
    // Leading blanks and a plus sign are skipped by hand because from_chars accepts neither. A
    // field of eight blanks and "42" gives 42, "12ab" gives 12, and a minus sign fails since the
    // number is unsigned.
    std::size_t at = field.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) return false;
    if (field[at] == '+') ++at;
    const char* first = field.data() + at;
    const auto [end, error] = std::from_chars(first, field.data() + field.size(), length);
    // Ten digits can exceed 32 bits: 9999999999 comes back as out of range and is refused, not
    // wrapped.
    return error == std::errc() && end != first;
}

// A text cut for a trace line.
std::string traced(const std::string& text)
{
    constexpr std::size_t longest = 200;
    // A text of 200 characters stays whole; one of 250 becomes 203, the dots included.
    return text.size() <= longest ? text : text.substr(0, longest) + "...";
}

}  // namespace

// --- construction and ports ----------------------------------------------------------------

bool CCommandScriptInterpreter::CPort::open(SPDI::ISerialProtokollMGR& protocol, std::uint8_t id,
                                            SPDI::IProtokollCB* callback, const char* user)
{
    // A port that is already open stays as it is, and the arguments of the repeated call are
    // ignored.
    if (m_port.load() != nullptr) return true;
    SPDI::IProtokollPort* port = protocol.registerProtokollCB(id, callback);
    if (port == nullptr) {
        QEL_TRACE(CSI::traceChannel(), Level::Error, Category::Default, "protocol ", static_cast<std::int32_t>(id),
                  " not available for the ", user);
        return false;
    }
    // The manager is stored before the port is published, because close() uses m_protocol as soon
    // as it has taken a port out of m_port.
    m_protocol = &protocol;
    m_port.store(port);
    return true;
}

void CCommandScriptInterpreter::CPort::close()
{
    // The exchange lets only one call see the port, so a close() followed by the destructor's
    // close() releases it once.
    if (SPDI::IProtokollPort* port = m_port.exchange(nullptr)) m_protocol->releaseProtokollPort(port);
}

void CCommandScriptInterpreter::CPort::takeAll(
    const std::function<void(std::string& message, std::uint32_t link)>& handler)
{
    SPDI::IProtokollPort* port = m_port.load();
    if (port == nullptr) return;
    // Reads on until the port has no reader left, so one received event is enough for several
    // waiting messages.
    for (;;) {
        std::uint32_t link = 0;
        std::string bytes;
        {
            // The inner block ends the reader's scope before the handler runs; the handler works
            // on the copied bytes alone.
            SPDI::CReaderPtr message = port->getReaderAndLink(link);
            if (message.get() == nullptr) return;
            bytes = SPDI::readMessageBytes(*message.get());
        }
        handler(bytes, link);
    }
}

CCommandScriptInterpreter::CCommandScriptInterpreter(OXF::OMThread* thread)
    : OMReactive(thread), m_port(std::make_unique<CPort>())
{
    QEL_ASSERT(thread != nullptr);
    // The root comes first because both leaf states are built with it as their parent.
    m_root = new CCommandScriptInterpreter_ROOT(*this);
    m_working = new CCommandScriptInterpreter_working(*this, m_root);
    m_deinitialized = new CCommandScriptInterpreter_deinitialized(m_root);
    setRootState(m_root);
    m_handler = std::make_unique<CScriptVariableHandler>(*this, thread);
}

CCommandScriptInterpreter::~CCommandScriptInterpreter()
{
    // The ports go back first, while the handler and the states that the callbacks lead to still
    // exist.
    close();
    // A script still running hears nothing more and ends with its executer.
    if (CMDI::CCmdExecuter* running = m_executer.exchange(nullptr)) running->terminate();
    m_handler.reset();
    delete m_deinitialized;
    delete m_working;
    delete m_root;
}

bool CCommandScriptInterpreter::open(SPDI::ISerialProtokollMGR& protocol)
{
    // If the second port is refused, the first stays registered until close() or the destructor
    // gives it back.
    return m_port->open(protocol, protocolId, this, "script interpreter") && m_handler->open(protocol);
}

void CCommandScriptInterpreter::close()
{
    if (m_handler != nullptr) m_handler->close();
    m_port->close();
}

bool CCommandScriptInterpreter::startBoth()
{
    return startBehavior() && m_handler->startBehavior();
}

// --- frames --------------------------------------------------------------------------------

bool CCommandScriptInterpreter::parseFrame(std::string_view message, std::string& command, std::string& error)
{
    // The start tag: a window of 13 bytes moved on to the next "<" after its first byte.
    std::size_t at = 0;
    // With "x<CSI_Command>" the first window is "x<CSI_Command"; its next "<" is at 1, so the
    // second window starts there and matches.
    for (;;) {
        if (message.size() - at < kTagLength) {
            error = "no start tag";
            return false;
        }
        const std::string_view window = message.substr(at, kTagLength);
        if (window == kCommandTag) break;
        const std::size_t next = window.find('<', 1);
        // A window with no "<" at all cannot contain the start of a tag and is skipped whole. Each
        // round moves on by 1 to 13 bytes and at least 13 are left before it, so the loop ends and
        // the unsigned size() - at cannot wrap.
        at += next != std::string_view::npos ? next : window[0] == '<' ? 1 : kTagLength;
    }
    at += kTagLength;
    if (message.size() - at < kLengthWidth) {
        error = "length field cut short";
        return false;
    }
    std::uint32_t length = 0;
    if (!parseLength(message.substr(at, kLengthWidth), length)) {
        error = "no number in the length field";
        return false;
    }
    at += kLengthWidth;
    if (length > kMaxScriptBytes) {
        error = "script of " + std::to_string(length) + " bytes, above the limit of " + std::to_string(kMaxScriptBytes);
        return false;
    }
    // The length is compared with the bytes that are left, not added to the position first, so a
    // large value cannot overflow the sum.
    if (message.size() - at < length) {
        error = "script shorter than its length " + std::to_string(length);
        return false;
    }
    std::string_view body = message.substr(at, length);
    at += length;
    if (message.size() - at < kEndTagLength || message.substr(at, kEndTagLength) != kCommandEndTag) {
        error = "no end tag after the script";
        return false;
    }
    // The trimming comes after the end tag check, which needs the full declared length. The body
    // ends at its first null byte, then after its last "</OBJECT>": "ab</OBJECT>" with a line
    // break behind it keeps 2 + 9 = 11 characters. Without that closing tag the text stays as it
    // is, and loading decides.
    body = body.substr(0, body.find('\0'));
    const std::size_t end = body.rfind(kScriptEnd);
    if (end != std::string_view::npos) body = body.substr(0, end + std::char_traits<char>::length(kScriptEnd));
    command.assign(body);
    return true;
}

std::string CCommandScriptInterpreter::answerFrame(bool successful, const std::map<std::string, double>& variables)
{
    CResult result(successful, variables);
    std::string xml;
    SERI::CStringBufferWriter writer(xml);
    SERI::CObj2XMLStreamer streamer(&writer);
    QEL_ASSERT(streamer.isOK());
    streamer.streamComplexType(result);
    // The length field is taken from xml.size(), so all the text must have reached xml before
    // then.
    writer.flush();
    char length[kLengthWidth + 1];
    // 345 bytes give seven blanks and "345". The largest 32-bit int has ten digits, so a size
    // within that range keeps the field at its fixed width.
    const int written = std::snprintf(length, sizeof length, "%10d", static_cast<int>(xml.size()));
    QEL_ASSERT(written == static_cast<int>(kLengthWidth));
    return std::string(kResponseTag) + length + xml + kResponseEndTag;
}

// --- requests ------------------------------------------------------------------------------

void CCommandScriptInterpreter::handleRequests()
{
    // Lowered before the port is emptied, so that a message arriving during the loop finds the
    // flag down and can post a new event.
    m_receivedPending.store(false);
    if (m_deferred && m_executer.load() == nullptr) {
        const std::string command = std::move(*m_deferred);
        // Emptied before run(): if the script ended within that call, answer() would find the
        // request still stored and post an event to run it again.
        m_deferred.reset();
        run(command, m_deferredLink);
    }
    m_port->takeAll([this](std::string& request, std::uint32_t link) {
        if (const std::optional<std::string> command = commandOf(std::move(request))) {
            run(*command, link);
        } else {
            // The tool would wait for ever: it hears the refusal at once, as for a script that
            // does not load (a running script goes on).
            sendAnswer(answerFrame(false, {}), link);
        }
    });
}

std::optional<std::string> CCommandScriptInterpreter::commandOf(std::string&& request)
{
    // The request may be large: it goes before the script is loaded.
    const std::string taken = std::move(request);
    std::string command;
    std::string error;
    if (parseFrame(taken, command, error)) return command;
    QEL_TRACE(CSI::traceChannel(), Level::Error, Category::In, "request refused: ", error);
    return std::nullopt;
}

void CCommandScriptInterpreter::run(const std::string& command, std::uint32_t link)
{
    if (CMDI::CCmdExecuter* running = m_executer.load()) {
        // With a script from link 3 running, a request on link 4 is stored and the script ended; a
        // request on link 3 aborts it instead. There is room for one stored request, so a later
        // one replaces it.
        if (link != m_link) {
            // The tool of the running script has gone: its script ends, and the request of the
            // tool that came after it runs then.
            m_deferred = command;
            m_deferredLink = link;
            // The request is stored before this call because the failure leads to answer(), which
            // posts the event for a deferred request only if it finds one.
            running->endAsFailed();
            return;
        }
        abortRunning();
        QEL_TRACE(CSI::traceChannel(), Level::Warning, Category::In, "request while a script runs: the script is aborted");
        // Neither this request nor one stored earlier is kept, so no stored request follows the
        // aborted script.
        m_deferred.reset();
        return;
    }
    auto* executer = new CMDI::CCmdExecuter(getThread());
    if (!executer->loadScriptString(command, {kMaxElements, kMaxValues})) {
        QEL_TRACE(CSI::traceChannel(), Level::Error, Category::In, "script not loaded: ", traced(command));
        // The executer gets its callback only in execute(), so it cannot report this failure; it
        // is ended here and the answer sent directly.
        executer->terminate();
        // The tool would wait for ever: it hears the failure, without variables.
        sendAnswer(answerFrame(false, {}), link);
        return;
    }
    // Both members are set before execute(), since answer() needs them: a script that ended within
    // that call would otherwise find no executer and go unanswered.
    m_executer.store(executer);
    m_link = link;
    executer->execute(this, true);
}

void CCommandScriptInterpreter::sendAnswer(const std::string& frame, std::uint32_t link)
{
    // After close() there is no port, and the answer is only traced.
    if (SPDI::IProtokollPort* port = m_port->get()) port->sendOnLink(link, frame);
    QEL_TRACE(CSI::traceChannel(), Level::Info, Category::Out, "CommandExecution Result:");
    QEL_TRACE(CSI::traceChannel(), Level::Info, Category::Out, frame);
}

void CCommandScriptInterpreter::abortRunning()
{
    // The abort is a variable and not endAsFailed(), so a script that declares this variable
    // itself can react to it. The answer still comes through the executer's callback.
    if (CMDI::CCmdExecuter* running = m_executer.load()) running->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1.0);
}

bool CCommandScriptInterpreter::runningToolGone(bool disconnected) const
{
    // A port that does not number its links has only the one peer, the one that went.
    if (m_link == 0) return disconnected;
    SPDI::IProtokollPort* port = m_port->get();
    // A script started on link 3 has lost its tool once the port reports link 4, even if that new
    // link is up. A closed port counts as gone too.
    return port == nullptr || port->getLink() != m_link;
}

void CCommandScriptInterpreter::handleLinkError()
{
    m_errorPending.store(false);
    // The causes are taken after the pending flag is lowered; an error reported from here on
    // raises its cause again and can post another event.
    const bool disconnected = m_disconnected.exchange(false);
    const bool sendFailed = m_sendFailed.exchange(false);
    CMDI::CCmdExecuter* running = m_executer.load();
    if (running == nullptr) return;
    if (runningToolGone(disconnected)) {
        // Whatever the script's own variables: nobody is left to answer it.
        QEL_TRACE(CSI::traceChannel(), Level::Warning, Category::Default,
                  "the tool of the running script has gone: the script ends as failed");
        running->endAsFailed();
    } else if (sendFailed) {
        // The tool is still on its link, so the script is aborted in the normal way and its answer
        // can still reach it.
        abortRunning();
    }
}

void CCommandScriptInterpreter::answer(bool successful)
{
    CMDI::CCmdExecuter* executer = m_executer.load();
    // The first callback clears m_executer below, so a further one for the same script sends no
    // second answer.
    if (executer == nullptr) return;
    static const std::map<std::string, double> none;
    // No context is made just for the answer: a script that set no variable is answered with an
    // empty map.
    const CMDI::CCmdSession::CVariableContext* variables = executer->getSession()->getVariableContext(false);
    const std::string frame = answerFrame(successful, variables != nullptr ? variables->getVariables() : none);
    // The executer deletes itself once its script has ended.
    m_executer.store(nullptr);
    sendAnswer(frame, m_link);
    // The deferred request waits for a later event because the executer that has just ended is
    // still calling this method.
    if (m_deferred) postEvent<evCSIOnStreamReceived>(*this, &m_receivedPending);
}

// --- protocol callbacks (on the serial protocol's threads) ---------------------------------

void CCommandScriptInterpreter::onConnectionFailed()
{
    // The cause is stored before the event is posted, here and in onDisconnected(), so
    // handleLinkError() finds it however soon the other thread takes the event.
    m_sendFailed.store(true);
    postEvent<evCSIOnStreamError>(*this, &m_errorPending);
}

void CCommandScriptInterpreter::onDisconnected()
{
    m_disconnected.store(true);
    postEvent<evCSIOnStreamError>(*this, &m_errorPending);
}

void CCommandScriptInterpreter::onReceived()
{
    postEvent<evCSIOnStreamReceived>(*this, &m_receivedPending);
}

void CCommandScriptInterpreter::onSent()
{
    postEvent<evCSIOnStreamSent>(*this, &m_sentPending);
}

// --- statechart ----------------------------------------------------------------------------

int CCommandScriptInterpreter_ROOT::enterDefault()
{
    // The root is entered before its substate; working is the default one, so requests are taken
    // once the behaviour has started.
    enterState();
    return m_owner.m_working->enterDefault();
}

void CCommandScriptInterpreter_working::enterState()
{
    OMLeafState::enterState();
    QEL_TRACE(CSI::traceChannel(), Level::Info, Category::Default, "CSI Running");
}

int CCommandScriptInterpreter_working::takeEvent()
{
    const OXF::IOxfEvent* event = m_owner.getCurrentEvent();
    if (event->isTypeOf(evCSIOnStreamReceived::eventId)) {
        m_owner.handleRequests();
    } else if (event->isTypeOf(evCSIOnStreamError::eventId)) {
        m_owner.handleLinkError();
    } else if (event->isTypeOf(evCSIOnStreamSent::eventId)) {
        // The port keeps its own copy of what it sends.
        m_owner.m_sentPending.store(false);
    } else if (event->isTypeOf(evCSIdoPrepareTerminate::eventId)) {
        // From here on the deinitialized state consumes every event, so no new or deferred request
        // starts. A script already running is not ended by this step, and its callback can still
        // send the answer.
        exitState();
        m_owner.m_deinitialized->enterDefault();
    } else {
        return OMLeafState::takeEvent();
    }
    return OXF::IOxfReactive::eventConsumed;
}

// --- answer objects ------------------------------------------------------------------------

CCommandScriptInterpreter::CResult::CResult(bool successful, const std::map<std::string, double>& variables)
    : m_successful(successful ? kSucceeded : kFailed)
{
    // The map owns the objects made here and the destructor deletes them, which is why copying is
    // ruled out. The names come from a map and are unique, so every emplace inserts and no object
    // is lost.
    for (const auto& [name, value] : variables) m_variables.emplace(name, new CVariable(value));
}

CCommandScriptInterpreter::CResult::~CResult()
{
    for (auto& [name, variable] : m_variables) delete variable;
}

void CCommandScriptInterpreter::CResult::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Successful", m_successful);
    // The object passes itself as the factory for the map's elements; its create() returns null,
    // which is enough because a result is only written.
    SERI::stream(context, "Variable", m_variables, *this);
}

void CCommandScriptInterpreter::CVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "VariableValue", m_value);
}

}  // namespace CSI
