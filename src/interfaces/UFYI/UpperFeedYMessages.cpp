/*
 * Defines the upper feed Y's messages and the travel range's memory: deliver stores the bounds in
 * a cache shared by the class, from which serialize and getLastRange read.
 */
#include "interfaces/UFYI/UpperFeedYMessages.h"

namespace UFYI {

QEL_DEFINE_MESSAGE(CMsgUFYSetCurrent);
QEL_DEFINE_MESSAGE(CMsgUFYMoveToPositionSteps);
QEL_DEFINE_MESSAGE(CMsgUFYWorkFeedStateChanged);
QEL_DEFINE_MESSAGE(CMsgUFYCalibrate);
QEL_DEFINE_MESSAGE_POOL(CMsgUFYSetWorkFeedMm, 32);
QEL_DEFINE_MESSAGE(CMsgUFYSetMaxTraversingRangeMm);

void CMsgUFYSetMaxTraversingRangeMm::serialize(SERI::ISerContext& c)
{
    // The message's own fields come first in the stream, so the kept bounds must follow them when
    // reading too.
    TTravelRangeMsg::serialize(c);
    // Written from the kept range; what is read is not kept.
    CRange range = s_lastRange.get();
    SERI::stream(c, "CurrentMaxTraversingRangeMmLowerBound", range.lower);
    SERI::stream(c, "CurrentMaxTraversingRangeMmUpperBound", range.upper);
}

bool CMsgUFYSetMaxTraversingRangeMm::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    CRange range;
    getMaxTraversingRangeMm(range.lower, range.upper);
    // Stored before the message goes on, so a receiver that calls getLastRange while handling it
    // does not get the earlier bounds.
    s_lastRange.set(range);
    return IMessage::deliver(receivers, addressee);
}

void CMsgUFYSetMaxTraversingRangeMm::getLastRange(float& lowerBound, float& upperBound)
{
    const CRange range = s_lastRange.get();
    lowerBound = range.lower;
    upperBound = range.upper;
}

}  // namespace UFYI
