/*
 * Registers the power-down command's class; creating it by name depends on this call.
 */
#include "system/PDOI/Registrations.h"

#include "system/PDOI/CCmdPDOPowerDown.h"

namespace PDOI {

void registerPDOIClasses()
{
    CCmdPDOPowerDown::registerClass();
}

}  // namespace PDOI
