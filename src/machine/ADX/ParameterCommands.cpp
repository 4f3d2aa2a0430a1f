/*
 * Reads the PC's two parameter requests and passes them to the bus client. The constructors take
 * the items and decide in m_valid whether the command can run, execute calls the bus client and
 * notes success in m_executed, and getReply builds the status from that flag. So getReply has to
 * come after execute; before it, the status is that of a command not carried out.
 */
#include "machine/ADX/ParameterCommands.h"

#include "machine/ADX/CADXMsgBusClient.h"
#include "machine/ADX/TraceChannel.h"

namespace ADX {

CCmdParameterRequest::CCmdParameterRequest(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient)
    : CCmdBase(reader), m_busClient(busClient)
{
    bool stopped = false;
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "ParameterId") return readIdItem(length, m_parameterId, stopped);
        if (tag == "Action") {
            const std::string action = readValueText(length);
            if (action == "notify") {
                m_action = kNotify;
            } else if (action == "remove") {
                m_action = kRemove;
            } else {
                QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In,
                          "Invalid action type in ParameterRequest message: ", action);
            }
            return EItem::Taken;
        }
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in ParameterRequest message: ", tag);
        return EItem::Unknown;
    });
    // A stopped read ends here with m_valid still false, so that kNoAction is not set over the
    // failure of the id. An unknown action text alone leaves m_action at kNone and ends in the
    // else branch below.
    if (stopped) return;
    if (m_action != kNone) {
        m_valid = true;
    } else {
        setErrorCode(ErrorCode::kNoAction);
    }
}

bool CCmdParameterRequest::execute()
{
    if (!m_valid || m_busClient == nullptr) return false;
    if (m_action == kNotify) {
        // Only the answer to a subscription is looked at; "remove" counts as done once the call
        // returns.
        if (!m_busClient->subscribeParameter(m_parameterId)) {
            setErrorCode(ErrorCode::kIdOutOfRange);
            return false;
        }
    } else {
        m_busClient->unsubscribeParameter(m_parameterId);
    }
    m_executed = true;
    return true;
}

std::string CCmdParameterRequest::getReply()
{
    buildStatusReply(m_executed);
    return m_reply;
}

CCmdChangeParameter::CCmdChangeParameter(const CReaderPtr& reader, std::uint32_t bodyLength, CADXMsgBusClient* busClient)
    : CCmdBase(reader), m_busClient(busClient)
{
    bool stopped = false;
    readItems(bodyLength, [&](const std::string& tag, std::uint32_t length) {
        if (tag == "Id") return readIdItem(length, m_parameterId, stopped);
        if (tag == "Value") {
            m_valueText = readValueText(length);
            return EItem::Taken;
        }
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Warning, TCSI::Category::In, "Invalid ID-tag in ChangeParameter message: ", tag);
        return EItem::Unknown;
    });
    m_valid = !stopped;
}

bool CCmdChangeParameter::execute()
{
    if (!m_valid || m_busClient == nullptr) return false;
    // No result is looked at, so m_executed says that the change was passed on, not that the
    // parameter took the value.
    m_busClient->changeParameter(m_parameterId, m_valueText);
    m_executed = true;
    return true;
}

std::string CCmdChangeParameter::getReply()
{
    buildStatusReply(m_executed);
    return m_reply;
}

}  // namespace ADX
