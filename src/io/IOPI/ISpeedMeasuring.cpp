/*
 * Casts a point to its speed input and swaps in the delegate when there is one.
 */
#include "io/IOPI/ISpeedMeasuring.h"

namespace IOPI {

ISpeedMeasuring* ISpeedMeasuring::getDelegate()
{
    return nullptr;
}

ISpeedMeasuring* ISpeedMeasuring::fromIOPoint(IIOPoint* point)
{
    ISpeedMeasuring* speed = dynamic_cast<ISpeedMeasuring*>(point);
    if (!speed) return nullptr;
    // Only one level is followed: the delegate is not asked for a delegate of its own.
    ISpeedMeasuring* delegate = speed->getDelegate();
    return delegate ? delegate : speed;
}

}  // namespace IOPI
