/*
 * By default the sync-lost callback is refused and not kept; the cast gives null for other kinds
 * of point.
 */
#include "io/IOPI/IMachinePosition.h"

namespace IOPI {

bool IMachinePosition::setSyncLostCB(IInterruptCB*)
{
    return false;
}

IMachinePosition* IMachinePosition::fromIOPoint(IIOPoint* point)
{
    return dynamic_cast<IMachinePosition*>(point);
}

}  // namespace IOPI
