/*
 * Finds the channel interface by dynamic_cast, null when the point lacks it.
 */
#include "io/IOPI/ICommunicationChannel.h"

namespace IOPI {

ICommunicationChannel* ICommunicationChannel::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<ICommunicationChannel*>(point);
}

}  // namespace IOPI
