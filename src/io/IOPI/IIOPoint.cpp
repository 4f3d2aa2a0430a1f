/*
 * Supplies the defaults of a point and the run-time cast to its numeric side.
 */
#include "io/IOPI/IIOPoint.h"

namespace IOPI {

IIOPoint::~IIOPoint() = default;

std::string IIOPoint::getDescription()
{
    return std::string();
}

INumericIOPoint* INumericIOPoint::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<INumericIOPoint*>(point);
}

}  // namespace IOPI
