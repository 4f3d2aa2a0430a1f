/*
 * Gives the minimum-time request its message pool and its streamed fields.
 */
#include "interfaces/UMSI/CMsgUMSPositionSetMinWindowTime.h"

#include "serialisation/SERI/Serialize.h"

namespace UMSI {

QEL_DEFINE_MESSAGE_POOL(CMsgUMSPositionSetMinWindowTime, 64);

void CMsgUMSPositionSetMinWindowTime::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "WindowName", m_windowName);
    SERI::stream(context, "MinTimeUs", m_minTimeUs);
    // The default passed here matches the member's initial value and the constructor's default
    // argument; change all three together.
    SERI::streamOptional(context, "UseBrake", m_useBrake, true);
}

}  // namespace UMSI
