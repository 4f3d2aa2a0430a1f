// Script commands on keys and key LEDs: wait until a key is (not) pressed, wait for an LED
// state (or, with LEDID -1, for any LED message), and copy an LED's state into a session
// variable, with UpdatePermanently also after every later change until terminate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CMDI/CWaitingCmd.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "interfaces/KICI/KeyMessages.h"

namespace KICI {

class CCmdKICCheckKeyState : public CMDI::TCmd<CCmdKICCheckKeyState, CMDI::CWaitingCmd> {
    QEL_COMMAND(CCmdKICCheckKeyState);

    // Registered for the command's key while it waits.
    class CKeyStateReceiver : public CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver {
    public:
        explicit CKeyStateReceiver(CCmdKICCheckKeyState& command) : m_command(command) {}
        void receive(const CMsgKICKeyStateChanged& message) override;

    private:
        CCmdKICCheckKeyState& m_command;
    };

    void serialize(SERI::ISerContext& c) override;

private:
    bool isFulfilled() override { return CMsgKICKeyStateChanged::getKeyState(m_keyCode) == m_keyPressed; }
    void startWaiting() override;
    void stopWaiting() override;

    std::int32_t m_keyCode = 0;
    bool m_keyPressed = false;
    std::int32_t m_registeredCode = 0;
    std::unique_ptr<CKeyStateReceiver> m_receiver;
};

class CCmdKICCheckLEDState : public CMDI::TCmd<CCmdKICCheckLEDState, CMDI::TMessageWaitCmd<CMsgKICActivateLED>> {
    QEL_COMMAND(CCmdKICCheckLEDState);

    void serialize(SERI::ISerContext& c) override;

private:
    bool isFulfilled() override;
    bool matches(const CMsgKICActivateLED& message) override;

    std::int32_t m_ledId = 0;
    bool m_activated = false;
};

class CCmdKICLEDStateToVariable
    : public CMDI::TCmd<CCmdKICLEDStateToVariable, CMDI::TMessageToVariableCmd<CMsgKICActivateLED>> {
    QEL_COMMAND(CCmdKICLEDStateToVariable);

    void serialize(SERI::ISerContext& c) override;

private:
    bool readValue(double& value) override;
    bool isPermanent() const override { return m_updatePermanently; }
    // Only the command's LED changes the variable.
    bool follows(const CMsgKICActivateLED& message) const override { return message.getLEDID() == m_ledId; }
    double valueOf(const CMsgKICActivateLED& message) override { return message.getActivate() ? 1.0 : 0.0; }

    std::int32_t m_ledId = 0;
    bool m_updatePermanently = false;
};

}  // namespace KICI
