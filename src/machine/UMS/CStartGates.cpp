/*
 * Lets a move through in stages that keep little state: a disable flag set by message, a question
 * whose answer goes back to the position controller, and two flags that remember whether the shaft
 * security is on and should stay on.
 */
#include "machine/UMS/CStartGates.h"

#include <cstdint>

#include "machine/UMS/CPositionController.h"

namespace UMS {

bool CDisableStartManager::checkStart()
{
    // A passed check latches m_started until clearStarted; a blocked one leaves it as it was.
    if (!m_disabled) m_started = true;
    return m_disabled;
}

void CDisableStartManager::receive(const UMSI::CMsgUMSDisableStart& message)
{
    m_disabled = message.getSet();
    if (m_disabled) send(std::int32_t(m_started ? 1 : 0), static_cast<std::int32_t>(message.getSession()));
}

void CImmediatelyBeforeStartControl::requestStart()
{
    UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartSender::send();
}

void CImmediatelyBeforeStartControl::onStartOk()
{
    m_controller.confirmStart();
}

void CImmediatelyBeforeStartControl::onStartFailed()
{
    m_controller.denyStart();
}

void CImmediatelyBeforeStartControl::receive(const UMSI::CMsgUMSImmediatelyBeforeStartOk&)
{
    onStartOk();
}

void CImmediatelyBeforeStartControl::receive(const UMSI::CMsgUMSImmediatelyBeforeStartFailed&)
{
    onStartFailed();
}

bool CUSSControl::activate(bool keep)
{
    if (USSI::CMsgUSSState::getLastActive()) {
        m_keep = keep;
        if (!m_activated) {
            send(true);
            m_activated = true;
        }
        return true;
    }
    send(false);
    m_keep = false;
    m_activated = false;
    return false;
}

void CUSSControl::release()
{
    // After activate(true) this returns with m_activated still set, so the next activate does not
    // send the switch-on again.
    if (m_keep) return;
    send(false);
    m_activated = false;
}

}  // namespace UMS
