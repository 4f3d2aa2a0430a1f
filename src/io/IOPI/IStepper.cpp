#include "io/IOPI/IStepper.h"

namespace IOPI {

IStepper* IStepper::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IStepper*>(point);
}

IExtendedStepper* IExtendedStepper::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IExtendedStepper*>(point);
}

}  // namespace IOPI
