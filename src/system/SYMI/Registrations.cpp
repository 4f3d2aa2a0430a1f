/*
 * Registers the package's script command class with the command framework.
 */
#include "system/SYMI/Registrations.h"

#include "system/SYMI/CCmdSYMGetSubModeStringToId.h"

namespace SYMI {

void registerSYMIClasses()
{
    CCmdSYMGetSubModeStringToId::registerClass();
}

}  // namespace SYMI
