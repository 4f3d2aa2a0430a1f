/*
 * Passes the registration on to the command class itself.
 */
#include "machine/VFM/Registrations.h"

#include "machine/VFM/CCmdVFMCheckFunction.h"

namespace VFM {

void registerVFMClasses()
{
    CCmdVFMCheckFunction::registerClass();
}

}  // namespace VFM
