/*
 * Makes the machine-function request, VFMI's one registered message, creatable by name.
 */
#include "interfaces/VFMI/Registrations.h"

#include "interfaces/VFMI/CMsgVFMVirtualFunction.h"

namespace VFMI {

void registerVFMIClasses()
{
    CMsgVFMVirtualFunction::registerClass();
}

}  // namespace VFMI
