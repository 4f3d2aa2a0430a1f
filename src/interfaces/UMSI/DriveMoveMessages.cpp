#include "interfaces/UMSI/DriveMoveMessages.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSMoveToWindowFast);
QEL_DEFINE_MESSAGE(CMsgUMSMoveToWindow);
QEL_DEFINE_MESSAGE_POOL(CMsgUMSResult, 128);

void CMsgUMSMoveToWindow::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "SoftStop", m_softStop);
    SERI::stream(c, "Direction", m_direction);
    SERI::stream(c, "Rotations", m_rotations);
    SERI::stream(c, "Speed", m_speed);
}

void CMsgUMSResult::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "Id", m_id);
    SERI::stream(c, "State", m_state);
    SERI::stream(c, "Left", m_left);
    SERI::stream(c, "Reason", m_reason);
}

void CMsgUMSMoveToWindowFast::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "SoftStop", m_softStop);
    SERI::stream(c, "Direction", m_direction);
    SERI::stream(c, "Rotations", m_rotations);
    SERI::stream(c, "Speed", m_speed);
    SERI::stream(c, "DecelerationWindowName", m_decelerationWindowName);
    SERI::stream(c, "DecelerationSpeed", m_decelerationSpeed);
}

}  // namespace UMSI
