/*
 * Keeps the last delivered drive state in a file-wide variable that outlives the messages; reads
 * and resets take the channel's mutex.
 */
#include "interfaces/UMSI/CMsgUMSDriveState.h"

#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/MessageCaches.h"
#include "serialisation/SERI/Serialize.h"

namespace UMSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUMSDriveState, 32);

namespace {
std::int32_t s_lastState = 0;
}

void CMsgUMSDriveState::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "State", m_state);
}

bool CMsgUMSDriveState::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // The static initialiser runs on the first delivery only, so the reset function is listed
    // once; the comma expression merely yields its value.
    static const bool listed = (MSGI::listLastValues(&CMsgUMSDriveState::resetLastState), true);
    static_cast<void>(listed);
    // Stored before the base class delivers, so a receiver that calls getLastState while handling
    // the message already gets the new state.
    s_lastState = m_state;
    return IMessage::deliver(receivers, addressee);
}

std::int32_t CMsgUMSDriveState::getLastState()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    return s_lastState;
}

void CMsgUMSDriveState::resetLastState()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    s_lastState = 0;
}

}  // namespace UMSI
