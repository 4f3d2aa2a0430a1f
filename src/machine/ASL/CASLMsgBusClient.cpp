/*
 * Switches the outside channels of stitch regulation on and off and passes what arrives to the
 * sewing statechart, the sensor-data query and the main statechart. Starting a mode subscribes to
 * the bus command or to two parameter ids and records this in flags; stopListening reads the flags
 * to undo the matching part. A parameter request is reduced to a bool before its id is looked at.
 * The three receivers are plain pointers that may be unset, so each use tests for null first.
 */
#include "machine/ASL/CASLMsgBusClient.h"

#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "machine/ASL/TraceChannel.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace ASL {

namespace {

constexpr std::int32_t kServiceCommandPriority = 1;

// A bool, or a number standing for one (not 0); false when there is none.
bool switchValue(const PARI::CParameter& parameter, bool& value)
{
    // The type decides how the value is read: Long 2 gives true, Float 0.0 gives false. Other
    // types return false and leave the output as it was, so callers must test the result before
    // using the value.
    const PARI::CVariant* variant = parameter.getValue(PARI::CParameter::Temp, true);
    if (variant == nullptr) return false;
    switch (variant->getType()) {
    case PARI::CVariant::Bool: value = variant->getBool(); return true;
    case PARI::CVariant::Long: value = variant->getLong() != 0; return true;
    case PARI::CVariant::Float: value = variant->getFloat() != 0.0F; return true;
    default: return false;
    }
}

}  // namespace

CASLMsgBusClient::CASLMsgBusClient(OXF::OMThread* thread) : CMsgBusClient(thread)
{
    QEL_ASSERT(thread != nullptr && thread != OXF::getMainThread());
}

CASLMsgBusClient::~CASLMsgBusClient()
{
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribeAll(false);
}

void CASLMsgBusClient::start(SYMI::CConfirmationTokenPtr token)
{
    // The token is touched only on failure; a successful start leaves it as it is.
    if (!startBehavior()) token->fail();
}

bool CASLMsgBusClient::isBusAvailable()
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    return manager != nullptr && manager->getMsgBus() != nullptr;
}

void CASLMsgBusClient::startTestListening(SYMI::CConfirmationTokenPtr)
{
    setAccepting(MSBI::kMsgSrcCommand, true);
    MSBI::CMsgHandler::subscribe(kServiceCommandPriority);
    m_listening = true;
}

void CASLMsgBusClient::startParameterListening(SYMI::CConfirmationTokenPtr)
{
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kInsertSecuringStitches, true);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kShotModeIsEnabled, true);
    m_parameterListening = true;
    m_listening = true;
}

void CASLMsgBusClient::announce(std::int32_t id, PARI::CVariant* value)
{
    m_announcements.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value)));
}

void CASLMsgBusClient::setShotMode(bool on)
{
    if (m_sewing != nullptr) m_sewing->setShotModeEnabled(on);
    if (m_sensorData != nullptr) m_sensorData->setShotMode(on);
}

void CASLMsgBusClient::announceShotMode()
{
    // Remembered so that stopListening withdraws the announcement, and only if one was made.
    m_shotModeAnnounced = true;
    // Without a sewing statechart the mode is announced as off.
    const bool on = m_sewing != nullptr && m_sewing->isShotModeEnabled();
    announce(kShotModeIsEnabled, new PARI::CVariant(on));
    setShotMode(on);
}

void CASLMsgBusClient::stopListening(SYMI::CConfirmationTokenPtr)
{
    // Makes a repeated stop harmless: the withdrawal and the unsubscribing happen once per
    // listening period.
    if (!m_listening) return;
    if (m_shotModeAnnounced) {
        announce(kShotModeIsEnabled, nullptr);
        m_shotModeAnnounced = false;
    }
    if (m_parameterListening) {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kInsertSecuringStitches, false);
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kShotModeIsEnabled, false);
        m_parameterListening = false;
    }
    MSBI::CMsgHandler::unsubscribe();
    m_listening = false;
}

void CASLMsgBusClient::receive(const PARI::CMsgPARChangeParameter& request)
{
    MMU::CRcPtrConst<PARI::CParameter> parameter = request.getParameter();
    bool value = false;
    if (parameter.isNull() || !switchValue(*parameter.get(), value)) return;
    if (parameter->getId() == kShotModeIsEnabled) {
        trace(TCSI::Level::Info, "onMsgPARChangeParameter KMT_SHOTMODE_IS_ENABLED = ", value);
        setShotMode(value);
        // Sent after both receivers have the new value, and it passes on the received parameter
        // object itself.
        m_announcements.send(parameter);
    } else if (parameter->getId() == kInsertSecuringStitches) {
        trace(TCSI::Level::Info, "onMsgPARParameterChanged KMT_INSERT_SECURING_STITCHES = ", value);
        if (m_sewing != nullptr) m_sewing->setSecuringStitches(value);
    }
}

void CASLMsgBusClient::onMsgSrcCommand(const MSBI::CMsgSrcCommand&)
{
    if (m_main != nullptr) m_main->startKmtTest();
}

}  // namespace ASL
