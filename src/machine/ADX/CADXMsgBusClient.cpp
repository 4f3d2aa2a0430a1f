/*
 * Joins the data exchange to the typed parameter and embroidery channels. Going out, a text is
 * converted by the type the catalogue gives for the id and leaves as a change request, and designs
 * are passed on to the embroidery side. Coming in, parameter changes are filtered by the set of
 * subscribed ids and reach the observer as copies, while the running flag goes to the service.
 * Observer and service are plain pointers set after construction, and while one is unset its
 * messages are dropped.
 */
#include "machine/ADX/CADXMsgBusClient.h"

#include <cctype>
#include <cmath>

#include "interfaces/EBYI/CEBYMsgBusClient.h"
#include "machine/ADX/CService.h"
#include "machine/ADX/TraceChannel.h"
#include "parameters/PARI/CParamInfo.h"
#include "parameters/PARI/IParamObserver.h"
#include "serialisation/SERI/ScanNumber.h"

namespace ADX {

namespace {

// The leading decimal number of the text: blanks, one sign, digits (and for a float a point
// and an exponent); false when the text does not begin with one.
bool startsWithDecimal(const std::string& text)
{
    // Checked by hand before the scan functions run, so that words such as "nan" or "inf" are
    // turned away. "-.5" passes; "+-5" fails at the second sign and "." for want of a digit.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (at < text.size() && text[at] == '.') ++at;
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

}  // namespace

CADXMsgBusClient::CADXMsgBusClient(OXF::OMThread* thread)
    : CMsgBusClient(thread), EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedReceiver(NotSubscribed{})
{
    // Subscribed once whole, so that no sender reaches a half-built receiver.
    EBYI::CMsgEBYRunningIsAllowed::CMsgEBYRunningIsAllowedReceiver::subscribe();
}

CADXMsgBusClient::~CADXMsgBusClient() = default;

bool CADXMsgBusClient::subscribeParameter(std::int32_t id)
{
    if (!PARI::CParamReceiverTable::isTableId(id)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::In, "parameter id ", id, " out of range: not watched");
        return false;
    }
    // Entered in the set before subscribing, so that a change delivered during the subscribe call
    // already passes the check in receive. unsubscribeParameter goes the other way round for the
    // same reason.
    m_subscribedIds.insert(id);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, true);
    return true;
}

void CADXMsgBusClient::unsubscribeParameter(std::int32_t id)
{
    if (!PARI::CParamReceiverTable::isTableId(id)) return;
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(id, false);
    m_subscribedIds.erase(id);
}

bool CADXMsgBusClient::isSubscribed(std::int32_t id) const
{
    return PARI::CParamReceiverTable::isTableId(id) && m_subscribedIds.contains(id);
}

// Gives a new object that the caller has to take over, or null for a type without a text form
// here.
PARI::CVariant* CADXMsgBusClient::valueFromText(std::int32_t id, const std::string& text)
{
    switch (PARI::CParamInfo::getType(id)) {
    // The comparison is exact: "True" and "1" both give false.
    case PARI::CVariant::Bool: return new PARI::CVariant(text == "true");
    case PARI::CVariant::Long: {
        std::int32_t number = 0;
        if (!startsWithDecimal(text) || !SERI::scanLong(text, 10, number)) number = 0;
        return new PARI::CVariant(number);
    }
    case PARI::CVariant::Float: {
        double number = 0;
        // Checked as a float, not as a double: 1e39 is a finite double but too large for a float,
        // so it becomes 0.
        if (!startsWithDecimal(text) || !SERI::scanDouble(text, number) || !std::isfinite(static_cast<float>(number))) number = 0;
        return new PARI::CVariant(static_cast<float>(number));
    }
    case PARI::CVariant::String: return new PARI::CVariant(text);
    default: return nullptr;
    }
}

void CADXMsgBusClient::changeParameter(std::int32_t id, const std::string& text)
{
    PARI::CVariant* value = valueFromText(id, text);
    if (value == nullptr) return;
    // A tool's request, received as the message gateway's are.
    const MMU::CRcPtr<PARI::CParameter> parameter(new PARI::CParameter(id, value));
    auto* message = new PARI::CMsgPARChangeParameter(parameter.get());
    // Set before the message is sent, so that receivers find the mark in place.
    message->setFromOutside(true);
    sendMessage(*message);
}

void CADXMsgBusClient::stitchOut(const MMU::CRcPtr<FSAI::IReader>& stitchData,
                                 const MMU::CRcPtrConst<PCC::CCatalogEntry>& layerData)
{
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CADXMsgBusClient::stitchOut: <start>");
    EBYI::CEBYMsgBusClient::sendLoadStitchData(stitchData, layerData);
    // Marks the return of the hand-over call and says nothing about stitching being finished.
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "CADXMsgBusClient::stitchOut: <stopp>");
}

void CADXMsgBusClient::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    // The null tests must stay in front, since the later conditions read the parameter.
    if (m_paramObserver == nullptr || parameter.isNull() || parameter->isLayerEmpty(PARI::CParameter::Temp, true) ||
        !isSubscribed(parameter->getId())) {
        return;
    }
    // The message gives only const access to its parameter, so the observer gets a clone it may
    // change or keep.
    m_paramObserver->paramChanged(MMU::CRcPtr<PARI::CParameter>(parameter->clone()));
}

void CADXMsgBusClient::receive(const EBYI::CMsgEBYRunningIsAllowed& message)
{
    const bool allowed = message.getIsAllowed();
    // The flag is not stored, so a service set later does not learn of it.
    if (m_service == nullptr) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In,
                  "CADXMsgBusClient::onMsgEbyRunningAllowed: NO callback <", allowed ? "true" : "false", ">");
        return;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In, "CADXMsgBusClient::onMsgEbyRunningAllowed: <",
              allowed ? "true" : "false", ">");
    m_service->onEbyRunningAllowed(allowed);
}

}  // namespace ADX
