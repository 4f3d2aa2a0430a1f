/*
 * Defines the window limit messages and the text form of the one carrying new limits; the other
 * two inherit theirs from TWindowLimitMessage.
 */
#include "interfaces/UMSI/WindowLimitMessages.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSPositionAdjustWindowSize);
QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionSetMinWindowTime, 64);
QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionSetMaxSpeed, 32);

void CMsgUMSPositionAdjustWindowSize::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "WindowName", m_windowName);
    SERI::stream(c, "Start", m_start);
    SERI::stream(c, "Stop", m_stop);
}

}  // namespace UMSI
