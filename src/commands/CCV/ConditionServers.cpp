/*
 * Turns parameter announcements into condition item reports. Both servers subscribe, report once
 * while being constructed, and at each announcement read the parameter again through
 * CLastParameter instead of using the message. A parameter without a value of the right type
 * counts as not fulfilled in both.
 */
#include "commands/CCV/ConditionServers.h"

#include "commands/CCV/CLastParameter.h"

namespace CCV {

CConditionServer::~CConditionServer() = default;

void CConditionServer::report(std::int32_t item, bool fulfilled, bool needsUserConfirmation)
{
    send(item, fulfilled, needsUserConfirmation);
}

CParamServer::CParamServer(std::int32_t parameterId, bool expected, std::int32_t item, std::uint32_t delayMs)
    : m_item(item), m_delayMs(delayMs), m_parameterId(parameterId), m_expected(expected)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(parameterId, true);
    // This first report ignores m_delayMs: a mismatch at the start is reported at once.
    report(m_item, matches(), false);
}

bool CParamServer::matches() const
{
    bool value = false;
    return CLastParameter(m_parameterId).getBool(value) && value == m_expected;
}

void CParamServer::receive(const PARI::CMsgPARParameterChanged&)
{
    if (matches()) {
        report(m_item, true, false);
    } else if (m_delayMs == 0) {
        report(m_item, false, false);
    } else if (!m_timerPending) {
        // Only one timer runs at a time: with a delay of 500, mismatches at 0 and 300 lead to one
        // tick at 500.
        m_timerPending = true;
        startOnce(m_delayMs);
    }
}

void CParamServer::receive(const MSGI::CMsgTimer&)
{
    m_timerPending = false;
    // A match does not stop the timer, so the tick tests again and stays silent if the value is as
    // expected.
    if (!matches()) report(m_item, false, false);
}

void CParamServer::receive(const CCVI::CMsgCCVConditionItemViolated& message)
{
    if (message.getConditionItem() != m_item) return;
    // The request is sent only if somebody receives change requests for this parameter.
    if (PARI::CMsgPARChangeParameter::getReceiverCount(m_parameterId) > 0) sendBool(m_parameterId, m_expected);
}

CTestConditionServer::CTestConditionServer(std::int32_t parameterId, std::int32_t item, std::string text)
    : m_item(item), m_parameterId(parameterId), m_text(std::move(text))
{
    subscribe(parameterId, true);
    report(m_item, differs(), false);
}

bool CTestConditionServer::differs() const
{
    std::string text;
    return CLastParameter(m_parameterId).getText(text) && text != m_text;
}

void CTestConditionServer::receive(const PARI::CMsgPARParameterChanged&)
{
    report(m_item, differs(), false);
}

}  // namespace CCV
