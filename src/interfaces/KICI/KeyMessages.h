// Key input: presses and releases per key code (CMsgKICKeyStateChanged, delivered only to the
// receivers registered for the key, and kept as the last state of every key) and the key LEDs
// (CMsgKICActivateLED, to every receiver, kept as the last state of every LED).
//
// Under pool pressure (fewer than 3 free blocks) the key sender drops presses; a release is
// dropped only together with its press, that is when the key's last sent state is not
// pressed, so that no key stays pressed for its receivers.
#pragma once

#include <cstdint>
#include <map>

#include "messaging/MSGI/MessageClass.h"
#include "messaging/MSGI/TKeyedReceivers.h"
#include "serialisation/SERI/Serialize.h"

namespace KICI {

class CMsgKICKeyStateChanged : public MSGI::TMessage<CMsgKICKeyStateChanged> {
    QEL_MESSAGE_CLASS(CMsgKICKeyStateChanged);

    // Free blocks of the class pool below which the sender drops presses.
    static constexpr std::uint32_t kMinFreeBlocks = 3;

    class CMsgKICKeyStateChangedSender : public MSGI::TMsgSender<CMsgKICKeyStateChanged> {
    public:
        // To the key's receivers (or only to the target among them); 0 when dropped.
        std::uint32_t send(std::int32_t keyCode, bool pressed, MSGI::IMsgReceiver* target = nullptr);
    };

    // Off the plain channel: gets the messages of the keys it registers for.
    class CMsgKICKeyStateChangedReceiver : public MSGI::TKeyedReceiver<CMsgKICKeyStateChanged, std::int32_t> {
    public:
        // Adds (once) or removes the receiver for the key; with notifyIfPressed, a key that is
        // pressed now is reported to this receiver alone at once.
        void registerKeyCode(std::int32_t keyCode, bool add, bool notifyIfPressed);
    };

    CMsgKICKeyStateChanged() = default;
    CMsgKICKeyStateChanged(std::int32_t keyCode, bool pressed) : m_keyCode(keyCode), m_pressed(pressed) {}
    std::int32_t getKeyCode() const { return m_keyCode; }
    bool getKeyPressed() const { return m_pressed; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "KeyCode", m_keyCode);
        SERI::stream(c, "KeyPressed", m_pressed);
    }
    // Plain receivers, then the key's state, then the key's receivers.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The last state sent of the key; false for a key never reported.
    static bool getKeyState(std::int32_t keyCode);
    static MSGI::TKeyedReceiverTable<std::int32_t>& keyedReceivers();

private:
    std::int32_t m_keyCode = 0;
    bool m_pressed = false;
};

class CMsgKICActivateLED : public MSGI::TMessage<CMsgKICActivateLED> {
    QEL_MESSAGE_CLASS(CMsgKICActivateLED);
    using CMsgKICActivateLEDReceiver = MSGI::TMsgReceiver<CMsgKICActivateLED>;

    class CMsgKICActivateLEDSender : public MSGI::TMsgSender<CMsgKICActivateLED> {
    public:
        // Builds the message on the heap.
        std::uint32_t send(std::int32_t ledId, bool activate);
    };

    CMsgKICActivateLED() = default;
    CMsgKICActivateLED(std::int32_t ledId, bool activate) : m_ledId(ledId), m_activate(activate) {}
    std::int32_t getLEDID() const { return m_ledId; }
    bool getActivate() const { return m_activate; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "LEDID", m_ledId);
        SERI::stream(c, "Activate", m_activate);
    }
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // Writes the LED's last state into activated when it was ever reported (else leaves it);
    // always true.
    static bool getLEDState(std::int32_t ledId, bool& activated);

private:
    std::int32_t m_ledId = 0;
    bool m_activate = false;
};

}  // namespace KICI
