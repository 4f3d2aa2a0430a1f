/*
 * Defines the stitch regulator's messages; the range message also keeps a copy for getLastMessage
 * as it is delivered.
 */
#include "interfaces/ASLI/StitchRegulatorMessages.h"

namespace ASLI {

QEL_DEFINE_MESSAGE(CMsgASLSewResult);
QEL_DEFINE_MESSAGE(CMsgASLSew);
QEL_DEFINE_MESSAGE(CMsgASLRange);
QEL_DEFINE_MESSAGE(CMsgASLSetStitchLength);
QEL_DEFINE_MESSAGE(CMsgASLFabricMovedTooFast);
QEL_DEFINE_LAST_MESSAGE_CACHE(CMsgASLRange)

void CMsgASLRange::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "StitchLengthMin", m_stitchLengthMin);
    SERI::stream(c, "StitchLengthMax", m_stitchLengthMax);
    SERI::stream(c, "StitchLengthResolution", m_stitchLengthResolution);
}

bool CMsgASLRange::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // Stored before the delivery, so a receiver that asks for the last message already finds this
    // one.
    lastCache().set(*this);
    return IMessage::deliver(receivers, addressee);
}

}  // namespace ASLI
