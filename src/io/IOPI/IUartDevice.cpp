/*
 * Lock and unlock succeed by default without recording a holder, so exclusive use needs a device
 * that overrides them.
 */
#include "io/IOPI/IUartDevice.h"

namespace IOPI {

bool IUartDevice::lock()
{
    return true;
}

bool IUartDevice::unlock()
{
    return true;
}

IUartDevice* IUartDevice::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IUartDevice*>(point);
}

}  // namespace IOPI
