/*
 * Registers both accessory-link message classes through their own registerClass.
 */
#include "interfaces/BCPI/Registrations.h"

#include "interfaces/BCPI/AccessoryLinkMessages.h"

namespace BCPI {

void registerBCPIClasses()
{
    CMsgBCPAppConnected::registerClass();
    CMsgBCPPackage::registerClass();
}

}  // namespace BCPI
