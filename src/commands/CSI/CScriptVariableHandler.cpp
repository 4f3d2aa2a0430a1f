/*
 * Answers a remote tool that lists, reads or sets the variables of the running script's session.
 * The protocol callbacks do no work themselves: each posts an event, held to one at a time by a
 * pending flag, and rootTakeEvent clears the flag and, for received data, drains the port. A
 * request is one text: "?" lists, "name ?" reads and "name number" sets. Answers go to the link
 * the request came from, and that link also decides whose script is looked at.
 */
#include <charconv>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CSI/CSIEvents.h"
#include "commands/CSI/TraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CBinaryBufferReader.h"

namespace CSI {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

// A string of the binary encoding holds at most this many bytes.
constexpr std::size_t kLongestString = 0xFFFF;

// The first string of the message; empty when the message is too short for one.
std::string firstString(const std::string& message)
{
    if (message.size() < 2) return {};
    // The length comes low byte first: 05 00 means five bytes of text. The casts keep bytes from
    // 0x80 up from turning negative.
    const std::size_t length = static_cast<unsigned char>(message[0]) | (static_cast<unsigned char>(message[1]) << 8);
    if (message.size() - 2 < length) return {};
    return message.substr(2, length);
}

// The number at the start of the text as "%lf" reads it; 0 when there is none.
double numberOf(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) return 0.0;
    // std::from_chars skips no blanks and takes no plus sign, so both are passed over here: "
    // +2.5mm" gives 2.5.
    if (text[at] == '+') ++at;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    return error == std::errc() ? value : 0.0;
}

std::string bounded(std::string text)
{
    // Longer text is cut to 65535 bytes, the largest length the two-byte prefix can state.
    if (text.size() > kLongestString) text.resize(kLongestString);
    return text;
}

}  // namespace

CCommandScriptInterpreter::CScriptVariableHandler::CScriptVariableHandler(CCommandScriptInterpreter& interpreter,
                                                                           OXF::OMThread* thread)
    : OMReactive(thread), m_interpreter(interpreter), m_port(std::make_unique<CPort>())
{
}

CCommandScriptInterpreter::CScriptVariableHandler::~CScriptVariableHandler()
{
    // The port was given this object as its callback, so it is closed before the object goes.
    close();
}

bool CCommandScriptInterpreter::CScriptVariableHandler::open(SPDI::ISerialProtokollMGR& protocol)
{
    return m_port->open(protocol, protocolId, this, "script variables");
}

void CCommandScriptInterpreter::CScriptVariableHandler::close()
{
    m_port->close();
}

std::string CCommandScriptInterpreter::CScriptVariableHandler::variableText(const std::string& name, double value)
{
    std::string text = name + " ";
    UTIL::appendFixed(text, value, 6);
    return bounded(text);
}

void CCommandScriptInterpreter::CScriptVariableHandler::handleRequests()
{
    // Cleared before the port is drained: a request that arrives meanwhile can then post a new
    // event, where clearing afterwards could leave it waiting with none.
    m_receivedPending.store(false);
    m_port->takeAll([this](const std::string& request, std::uint32_t link) { handleRequest(firstString(request), link); });
}

void CCommandScriptInterpreter::CScriptVariableHandler::handleRequest(const std::string& text, std::uint32_t link)
{
    const std::size_t blank = text.find(' ');
    const std::string head = blank == std::string::npos ? text : text.substr(0, blank);
    // Without a blank, head and tail are both the whole text. "speed ?" gives "speed" and "?",
    // "speed 12" gives "speed" and "12", which sets 12.
    const std::string tail = blank == std::string::npos ? text : text.substr(blank + 1);
    // The running script belongs to the tool that started it: to any other, none runs.
    CMDI::CCmdExecuter* executer = m_interpreter.getExecuterOf(link);
    const CMDI::CCmdSession::CVariableContext* variables =
        executer != nullptr ? executer->getSession()->getVariableContext(false) : nullptr;
    SPDI::IProtokollPort* port = m_port->get();
    if (port == nullptr) return;
    if (head == "?") {
        if (variables == nullptr) return;
        for (const auto& [name, value] : variables->getVariables()) {
            // Each variable goes out as a message of its own, with its own writer and flush.
            SPDI::CWriterPtr writer = port->getLinkWriter(link);
            writer->writeString(variableText(name, value));
            writer->flush();
        }
    } else if (tail == "?") {
        double value = 0.0;
        SPDI::CWriterPtr writer = port->getLinkWriter(link);
        if (variables != nullptr && variables->getVariable(head, value)) {
            writer->writeString(variableText(head, value));
        } else {
            // An unknown name is answered with two strings, the name and kUnknown, while a known
            // one gets a single string with name and value. With no script for this link, every
            // name is unknown.
            writer->writeString(bounded(head));
            writer->writeString(kUnknown);
        }
        writer->flush();
    } else if (executer != nullptr) {
        // Setting sends no answer, and without a script of this link the request is dropped.
        executer->setSessionVariable(head, numberOf(tail));
    }
}

void CCommandScriptInterpreter::CScriptVariableHandler::onConnectionFailed()
{
    postEvent<evCSIOnAbortStreamError>(*this, &m_errorPending);
}

void CCommandScriptInterpreter::CScriptVariableHandler::onReceived()
{
    postEvent<evCSIOnAbortStreamReceived>(*this, &m_receivedPending);
}

void CCommandScriptInterpreter::CScriptVariableHandler::onSent()
{
    postEvent<evCSIOnAbortStreamSent>(*this, &m_sentPending);
}

// The one state "Idle".
int CCommandScriptInterpreter::CScriptVariableHandler::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evCSIOnAbortStreamReceived::eventId)) {
        handleRequests();
    } else if (event->isTypeOf(evCSIOnAbortStreamError::eventId)) {
        // Nothing else is done for an error; clearing the flag lets the next one be posted.
        m_errorPending.store(false);
    } else if (event->isTypeOf(evCSIOnAbortStreamSent::eventId)) {
        m_sentPending.store(false);
    }
    return eventConsumed;
}

}  // namespace CSI
