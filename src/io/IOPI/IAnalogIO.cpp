/*
 * Narrows a point to an analogue kind by dynamic_cast; a null point or another kind gives null.
 */
#include "io/IOPI/IAnalogIO.h"

namespace IOPI {

IAnalogInput* IAnalogInput::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IAnalogInput*>(point);
}

IAnalogOutput* IAnalogOutput::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IAnalogOutput*>(point);
}

}  // namespace IOPI
