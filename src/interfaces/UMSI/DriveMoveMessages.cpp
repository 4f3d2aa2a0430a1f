/*
 * Defines the two move messages and their result, and streams the fields they add.
 */
#include "interfaces/UMSI/DriveMoveMessages.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSMoveToWindowFast);
QEL_DEFINE_MESSAGE(CMsgUMSMoveToWindow);
QEL_DEFINE_MESSAGE_POOL(CMsgUMSResult, 128);

void CMsgUMSMoveToWindowFast::serialize(SERI::ISerContext& c)
{
    // The shared move fields come first, so both moves begin with the same five attributes in the
    // same order.
    TMoveToWindowMessage::serialize(c);
    SERI::stream(c, "DecelerationWindowName", m_decelerationWindowName);
    SERI::stream(c, "DecelerationSpeed", m_decelerationSpeed);
}

void CMsgUMSResult::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Id", m_id);
    SERI::stream(c, "State", m_state);
    SERI::stream(c, "Left", m_left);
    SERI::stream(c, "Reason", m_reason);
}

}  // namespace UMSI
