/*
 * Turns one value, 0 to 3, into requests for the shot-mode switch, the system mode and the stitch
 * density, and derives it again from what was last announced. Only the choice between 1 and 2 is
 * kept here, in a flag, because both mean that the switch is on. Two handlers each remember a
 * density: on a change the outgoing one stores the last announced density, and the incoming one
 * requests its own. Announcements are simply passed on to the observers, who then read the value
 * anew.
 */
#include "ui/UICZorva/CUIModelKMTMode.h"

#include "parameters/PARI/CVariant.h"

namespace UICZorva {

namespace {

constexpr std::int32_t kStitchRegulator = 6;
constexpr std::int32_t kFreeHand = 5;
constexpr std::int32_t kRegulated = 6;

MMU::CRcPtrConst<PARI::CParameter> densityOf(std::int32_t value)
{
    auto* parameter = new PARI::CParameter(CUIModelKMTMode::kStitchDensity);
    parameter->setTempLong(value);
    return MMU::CRcPtrConst<PARI::CParameter>(parameter);
}

}  // namespace

void CUIModelKMTMode::CSPIHandler::setActive(bool on)
{
    m_active = on;
    if (!on) {
        // With density 4 in mode 1, a change to mode 2 stores 4 in the shared handler and requests
        // 2; going back to mode 1 requests 4 again.
        m_storedParameter = PARI::CMsgPARParameterChanged::getLastParameter(kStitchDensity);
        return;
    }
    if (!m_storedParameter.isNull() && m_storedParameter->getValue(PARI::CParameter::Temp, true) != nullptr) send(m_storedParameter);
}

CUIModelKMTMode* CUIModelKMTMode::getInstance()
{
    if (s_instance == nullptr) s_instance = new CUIModelKMTMode;
    return s_instance;
}

void CUIModelKMTMode::deleteInstance() { delete s_instance; }

CUIModelKMTMode::CUIModelKMTMode()
    : m_sharedHandler(new CSPIHandler), m_mode2Handler(new CSPIHandler(densityOf(2))), m_currentHandler(m_sharedHandler)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kShotMode, true);
    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver::subscribe();
}

CUIModelKMTMode::~CUIModelKMTMode()
{
    if (s_instance == this) s_instance = nullptr;
    delete m_sharedHandler;
    delete m_mode2Handler;
}

float CUIModelKMTMode::getValue()
{
    // This stays 3 when the switch has not been announced or holds no number.
    float value = 3.0f;
    const MMU::CRcPtrConst<PARI::CParameter> shot = PARI::CMsgPARParameterChanged::getLastParameter(kShotMode);
    if (!shot.isNull()) {
        // A value of another type (a text from a script or the PC link) reads as no value.
        const PARI::CVariant* on = shot->getValue(PARI::CParameter::Temp, true);
        if (on != nullptr && (on->getType() == PARI::CVariant::Bool || on->isNumeric())) {
            value = !on->getBool() ? 0.0f : m_mode2Selected ? 2.0f : 1.0f;
        }
    }
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    if (subMode == kFreeHand) value = 3.0f;
    return value;
}

void CUIModelKMTMode::setValue(float value)
{
    if (value == getValue()) return;
    m_mode2Selected = false;
    // The outgoing handler has to store its density before the incoming one requests another.
    m_currentHandler->setActive(false);
    switch (static_cast<std::int32_t>(value)) {
    case 0:
    case 1:
        m_currentHandler = m_sharedHandler;
        // Needed only when coming from 3: while the sub-mode is 5, getValue gives 3 whatever the
        // switch says.
        if (getValue() >= 3.0f) MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(kStitchRegulator, kRegulated);
        CMsgPARChangeParameterSender::sendBool(kShotMode, static_cast<std::int32_t>(value) == 1);
        break;
    case 2:
        m_currentHandler = m_mode2Handler;
        if (getValue() >= 3.0f) MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(kStitchRegulator, kRegulated);
        CMsgPARChangeParameterSender::sendBool(kShotMode, true);
        m_mode2Selected = true;
        break;
    case 3:
        m_currentHandler = m_sharedHandler;
        MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender::send(kStitchRegulator, kFreeHand);
        break;
    default: break;
    }
    m_currentHandler->setActive(true);
}

void CUIModelKMTMode::receive(const PARI::CMsgPARParameterChanged&) { notifyAll(); }

void CUIModelKMTMode::receive(const MACI::CMsgMACSystemModeChanged&) { notifyAll(); }

}  // namespace UICZorva
