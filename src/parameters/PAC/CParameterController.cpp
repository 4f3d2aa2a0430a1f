/*
 * Serves a tool that asks over the serial protocol to listen to parameters, change them or save
 * them. The protocol's callbacks only post events, at most one of each kind waiting; the
 * statechart's single working state takes them and calls handleRequests or endListening. Values go
 * back through sendValue, both as the first answer to a listen and when a subscribed parameter
 * changes. The link number ties requests and answers to one connection: m_listenLink is that of
 * the listening tool, 0 meaning none. Without a successful open no request is read and no value
 * sent.
 */
#include "parameters/PAC/CParameterController.h"

#include <charconv>

#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"
#include "parameters/PAC/PACEvents.h"
#include "parameters/PAC/TraceChannel.h"
#include "parameters/PARI/CParamInfo.h"
#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CBinaryBufferReader.h"

namespace PAC {

namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

namespace {

// Command and id; a change also has its value.
constexpr std::size_t kRequestSize = 8;
// Two 32-bit numbers make the 8 bytes above; the value adds four more.
constexpr std::size_t kChangeSize = 12;
// An answer is one string with a 16-bit length.
constexpr std::size_t kLongestAnswer = 0xFFFF;
// Texts in trace lines are cut.
constexpr std::size_t kLongestTraced = 200;

std::string traced(const std::string& text)
{
    return text.size() <= kLongestTraced ? text : text.substr(0, kLongestTraced) + "...";
}

std::string floatText(float value)
{
    // Fixed notation with six decimals, so 1.5 gives 1.500000. The largest float has 39 digits
    // before the point, 47 characters with sign, point and decimals, so 64 are enough.
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(digits, end) : std::string("nan");
}

}  // namespace

CParameterController::CParameterController(OXF::OMThread* thread) : OMReactive(thread)
{
    m_root = new CParameterController_ROOT(*this);
    m_initialized = new CParameterController_initialized(*this, m_root);
    setRootState(m_root);
}

CParameterController::~CParameterController()
{
    // The port is given back before the states go, because protocol callbacks lead to events that
    // these states take.
    close();
    delete m_initialized;
    delete m_root;
}

bool CParameterController::open(SPDI::ISerialProtokollMGR& protocol)
{
    QEL_ASSERT(m_port.load() == nullptr);
    SPDI::IProtokollPort* port = protocol.registerProtokollCB(protocolId, this);
    if (port == nullptr) {
        QEL_TRACE(PAC::traceChannel(), Level::Error, Category::Default, "protocol ",
                  static_cast<std::int32_t>(protocolId), " not available for the parameter controller");
        return false;
    }
    // Stored before m_port, whose being non-null tells close that m_protocol can be used.
    m_protocol = &protocol;
    m_port.store(port);
    return true;
}

void CParameterController::close()
{
    // The exchange hands the port to one caller, so it is released once even when close runs again
    // from the destructor.
    if (SPDI::IProtokollPort* port = m_port.exchange(nullptr)) m_protocol->releaseProtokollPort(port);
}

std::string CParameterController::answerText(std::int32_t id, const PARI::CVariant* value)
{
    // An empty answer means no value or an unsupported type. A Long 5 of parameter 12 gives the
    // prefix followed by "12 5". An empty String still yields prefix and id, so sendValue does not
    // take it for an unsupported type.
    if (value == nullptr) return {};
    std::string text;
    switch (value->getType()) {
    case PARI::CVariant::Long: text = std::to_string(value->getLong()); break;
    case PARI::CVariant::Bool: text = value->getBool() ? "1" : "0"; break;
    case PARI::CVariant::Float: text = floatText(value->getFloat()); break;
    case PARI::CVariant::String: text = value->getString(); break;
    default: return {};
    }
    return kAnswerPrefix + std::to_string(id) + " " + text;
}

// --- requests -------------------------------------------------------------------------------

void CParameterController::handleRequests()
{
    // Cleared before reading: a message that arrives during the loop then posts a new event, which
    // at worst finds nothing. Cleared afterwards, a message arriving after the last read could lie
    // there without an event.
    m_receivedPending.store(false);
    SPDI::IProtokollPort* port = m_port.load();
    if (port == nullptr) return;
    for (;;) {
        std::uint32_t link = 0;
        SPDI::CReaderPtr request = port->getReaderAndLink(link);
        if (request.get() == nullptr) break;
        // A request of a tool that has gone is dropped with it.
        if (link != port->getLink()) continue;
        handleRequest(SPDI::readMessageBytes(*request.get()), link);
    }
}

void CParameterController::handleRequest(const std::string& request, std::uint32_t link)
{
    if (request.size() < kRequestSize) {
        QEL_TRACE(PAC::traceChannel(), Level::Error, Category::In, "truncated request of ",
                  static_cast<std::int32_t>(request.size()), " bytes refused");
        return;
    }
    SERI::CBinaryBufferReader reader(request.data(), static_cast<std::int32_t>(request.size()));
    std::int32_t command = 0;
    std::int32_t id = 0;
    reader.readLong(command).readLong(id);
    if (command != Listen && command != StopListening && command != Change && command != Save) {
        QEL_TRACE(PAC::traceChannel(), Level::Error, Category::In, "unknown command ", command);
        return;
    }
    // Save does not use its id, so any value passes; for the others an unknown id stops here,
    // before anything is subscribed or changed.
    if (command != Save && !PARI::CParamInfo::exists(id)) {
        QEL_TRACE(PAC::traceChannel(), Level::Error, Category::In, "unknown parameter id ", id, " of command ", command,
                  " refused");
        return;
    }
    switch (command) {
    case Listen:
        QEL_TRACE(PAC::traceChannel(), Level::Info, Category::In, "Start listen Parameter ", id);
        // One tool listens at a time. If link 3 listens to 10 and 11 and link 4 then asks for 10,
        // both subscriptions end, m_listenLink becomes 4 and only 10 is subscribed again.
        if (link != m_listenLink) {
            // What an earlier tool listened to ends before this one listens.
            if (m_listenLink != 0) subscribeAll(false);
            m_listenLink = link;
        }
        // Subscribed before the present value is sent; in the other order a change between the two
        // steps could be missed.
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
        sendValue(PARI::CMsgPARParameterChanged::getLastParameter(id).get(), link);
        break;
    case StopListening:
        QEL_TRACE(PAC::traceChannel(), Level::Info, Category::In, "Stop listen Parameter ", id);
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, false);
        break;
    case Change: {
        // The check at the top lets 8 bytes pass, too few for the value. Bytes after the twelfth
        // are ignored.
        if (request.size() < kChangeSize) {
            QEL_TRACE(PAC::traceChannel(), Level::Error, Category::In, "truncated change request of ",
                      static_cast<std::int32_t>(request.size()), " bytes refused");
            return;
        }
        std::int32_t value = 0;
        reader.readLong(value);
        QEL_TRACE(PAC::traceChannel(), Level::Info, Category::In, "Change Parameter ", id, " to Value ", value);
        sendLong(id, value);
        break;
    }
    default:
        QEL_TRACE(PAC::traceChannel(), Level::Info, Category::In, "Save Parameter ", id);
        CMsgPARSaveParameterSettingsSender::send();
        break;
    }
}

void CParameterController::endListening()
{
    // Cleared first, so that a loss reported from now on posts its own event. Once the link is 0,
    // sendValue drops changes still on their way.
    m_failurePending.store(false);
    subscribeAll(false);
    m_listenLink = 0;
    QEL_TRACE(PAC::traceChannel(), Level::Info, Category::Default, "link lost: stop listen all Parameters");
}

void CParameterController::receive(const PARI::CMsgPARParameterChanged& message)
{
    sendValue(message.getParameter().get(), m_listenLink);
}

void CParameterController::sendValue(const PARI::CParameter* parameter, std::uint32_t link)
{
    // A null parameter, or link 0 when nobody listens, ends here without a trace line.
    if (parameter == nullptr || link == 0) return;
    SPDI::IProtokollPort* port = m_port.load();
    if (port == nullptr) return;
    const std::int32_t id = parameter->getId();
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || value->isEmpty()) {
        QEL_TRACE(PAC::traceChannel(), Level::Warning, Category::Out, "Parameter ", id, " is Null -> not sent!");
        return;
    }
    std::string text = answerText(id, value);
    if (text.empty()) {
        QEL_TRACE(PAC::traceChannel(), Level::Error, Category::Out, "Parameter Type is not supported!");
        return;
    }
    if (text.size() > kLongestAnswer) {
        QEL_TRACE(PAC::traceChannel(), Level::Warning, Category::Out, "answer of Parameter ", id, " cut to ",
                  static_cast<std::int32_t>(kLongestAnswer), " bytes");
        text.resize(kLongestAnswer);
    }
    SPDI::CWriterPtr writer = port->getLinkWriter(link);
    QEL_ASSERT(writer.get() != nullptr);
    writer->writeString(text);
    QEL_TRACE(PAC::traceChannel(), Level::Info, Category::Out, "Send ", traced(text));
}

// --- protocol callbacks (on the serial protocol's threads) ---------------------------------

template <class Event>
void CParameterController::post(std::atomic<bool>& pending)
{
    // An event of this kind is already waiting, and its handling will cover this call too.
    if (pending.exchange(true)) return;
    auto* event = new Event;
    // Once queued, the event is no longer this method's to delete. A refused one is deleted here
    // and the flag cleared, since a flag left set would hold back all later events of its kind.
    if (OMReactive::send(event)) return;
    delete event;
    pending.store(false);
    QEL_TRACE(PAC::traceChannel(), Level::Error, Category::Default, "event ", static_cast<std::int32_t>(Event::eventId),
              " not queued");
}

void CParameterController::onConnectionFailed()
{
    post<evPACSerialProtokollConnectionFailed>(m_failurePending);
}

void CParameterController::onDisconnected()
{
    // Shares event and flag with a failed connection, so both reports in quick succession lead to
    // a single endListening.
    post<evPACSerialProtokollConnectionFailed>(m_failurePending);
}

void CParameterController::onReceived()
{
    post<evPACSerialProtokollReceived>(m_receivedPending);
}

void CParameterController::onSent()
{
    post<evPACSerialProtokollSent>(m_sentPending);
}

// --- statechart -----------------------------------------------------------------------------

int CParameterController_ROOT::enterDefault()
{
    enterState();
    return m_owner.m_initialized->enterDefault();
}

int CParameterController_initialized::takeEvent()
{
    const OXF::IOxfEvent* event = m_owner.getCurrentEvent();
    if (event->isTypeOf(evPACSerialProtokollConnectionFailed::eventId)) {
        m_owner.endListening();
    } else if (event->isTypeOf(evPACSerialProtokollReceived::eventId)) {
        m_owner.handleRequests();
    } else if (event->isTypeOf(evPACSerialProtokollSent::eventId)) {
        // A finished send needs no other work than letting the next one post its event.
        m_owner.m_sentPending.store(false);
    } else {
        return OMLeafState::takeEvent();
    }
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace PAC
