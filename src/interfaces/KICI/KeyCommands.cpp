/*
 * Lets scripts wait for key and LED states or copy an LED state into a variable. The key command
 * registers its own receiver for one key code while it waits; the LED commands query the current
 * state and judge messages through their base classes' hooks.
 */
#include "interfaces/KICI/KeyCommands.h"

namespace KICI {

void CCmdKICCheckKeyState::CKeyStateReceiver::receive(const CMsgKICKeyStateChanged& message)
{
    if (message.getKeyPressed() == m_command.m_keyPressed && message.getKeyCode() == m_command.m_registeredCode) {
        m_command.fulfilled();
    }
}

void CCmdKICCheckKeyState::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "KeyCode", m_keyCode);
    SERI::stream(c, "KeyPressed", m_keyPressed);
}

void CCmdKICCheckKeyState::startWaiting()
{
    if (m_receiver == nullptr) m_receiver = std::make_unique<CKeyStateReceiver>(*this);
    // Remembers the registered code, so that stopWaiting unregisters the same one even if
    // m_keyCode has changed since.
    m_registeredCode = m_keyCode;
    m_receiver->registerKeyCode(m_registeredCode, true, false);
}

void CCmdKICCheckKeyState::stopWaiting()
{
    // The receiver object is kept for the next wait; without an earlier startWaiting there is
    // nothing to unregister.
    if (m_receiver != nullptr) m_receiver->registerKeyCode(m_registeredCode, false, false);
}

void CCmdKICCheckLEDState::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "TimeoutMs", m_timeoutMs);
    SERI::stream(c, "LEDID", m_ledId);
    SERI::stream(c, "Activated", m_activated);
}

bool CCmdKICCheckLEDState::isFulfilled()
{
    bool activated = false;
    CMsgKICActivateLED::getLEDState(m_ledId, activated);
    // LEDID -1 is not fulfilled by a current state, so that it waits for a message, which matches
    // then accepts.
    return m_ledId != -1 && activated == m_activated;
}

bool CCmdKICCheckLEDState::matches(const CMsgKICActivateLED& message)
{
    return m_ledId == -1 || (message.getLEDID() == m_ledId && message.getActivate() == m_activated);
}

void CCmdKICLEDStateToVariable::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "LEDID", m_ledId);
    SERI::stream(c, "Variable", m_variable);
    SERI::stream(c, "UpdatePermanently", m_updatePermanently);
}

bool CCmdKICLEDStateToVariable::readValue(double& value)
{
    bool activated = false;
    CMsgKICActivateLED::getLEDState(m_ledId, activated);
    // Uses the same 1.0 and 0.0 as valueOf, so the first value and later updates agree.
    value = activated ? 1.0 : 0.0;
    return true;
}

}  // namespace KICI
