/*
 * Carries key presses and releases and LED switching as messages and remembers the last state per
 * key and per LED. Each deliver writes the state into a map, which getKeyState and getLEDState
 * read under the class channel's lock. Key messages also go through a table of receivers
 * registered per key code, and that table shares the same channel.
 */
#include "interfaces/KICI/KeyMessages.h"

#include "framework/OXF/OMProtected.h"

namespace KICI {

QEL_DEFINE_MESSAGE_POOL(CMsgKICKeyStateChanged, 16);
QEL_DEFINE_MESSAGE(CMsgKICActivateLED);

namespace {

// Guarded by the lock of their class channel.
std::map<std::int32_t, bool>& keyStates()
{
    static std::map<std::int32_t, bool> states;
    return states;
}

std::map<std::int32_t, bool>& ledStates()
{
    static std::map<std::int32_t, bool> states;
    return states;
}

// Leaves state untouched when the key has no entry, so the caller's initial value serves as the
// default.
bool stateOf(const std::map<std::int32_t, bool>& states, std::int32_t key, bool& state)
{
    const auto found = states.find(key);
    if (found == states.end()) return false;
    state = found->second;
    return true;
}

}  // namespace

MSGI::TKeyedReceiverTable<std::int32_t>& CMsgKICKeyStateChanged::keyedReceivers()
{
    static MSGI::TKeyedReceiverTable<std::int32_t> table(getClassChannel());
    return table;
}

std::uint32_t CMsgKICKeyStateChanged::CMsgKICKeyStateChangedSender::send(std::int32_t keyCode, bool pressed,
                                                                        MSGI::IMsgReceiver* target)
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    // With 2 blocks free, a press returns 0, while the release of a key kept as pressed still goes
    // out. getKeyState takes the mutex already held here, so that mutex must be recursive.
    if (getPool().getFreeCount() < kMinFreeBlocks && (pressed || !getKeyState(keyCode))) return 0;
    auto* message = new CMsgKICKeyStateChanged(keyCode, pressed);
    return sendMessage(*message, target);
}

void CMsgKICKeyStateChanged::CMsgKICKeyStateChangedReceiver::registerKeyCode(std::int32_t keyCode, bool add,
                                                                            bool notifyIfPressed)
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    if (!add) {
        unsubscribe(keyCode);
        return;
    }
    subscribe(keyCode);
    // The lock is still held from before subscribe, so registration and the state check form one
    // step.
    if (notifyIfPressed && getKeyState(keyCode)) {
        MSGI::TMsgSender<CMsgKICKeyStateChanged> notifier;
        notifier.sendTo(*this, keyCode, true);
    }
}

bool CMsgKICKeyStateChanged::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    const bool plain = IMessage::deliver(receivers, addressee);
    // Stored between the two deliveries: a keyed receiver calling getKeyState sees the new state,
    // a plain one still the previous. Both results are taken before the || so that a plain
    // delivery can't skip the keyed one.
    keyStates()[m_keyCode] = m_pressed;
    const bool keyed = keyedReceivers().deliver(m_keyCode, *this, addressee);
    return plain || keyed;
}

bool CMsgKICKeyStateChanged::getKeyState(std::int32_t keyCode)
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    bool pressed = false;
    stateOf(keyStates(), keyCode, pressed);
    return pressed;
}

std::uint32_t CMsgKICActivateLED::CMsgKICActivateLEDSender::send(std::int32_t ledId, bool activate)
{
    return sendMessage(*create(false, ledId, activate));
}

bool CMsgKICActivateLED::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    ledStates()[m_ledId] = m_activate;
    return IMessage::deliver(receivers, addressee);
}

bool CMsgKICActivateLED::getLEDState(std::int32_t ledId, bool& activated)
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    stateOf(ledStates(), ledId, activated);
    return true;
}

}  // namespace KICI
