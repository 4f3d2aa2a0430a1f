/*
 * Makes the shaft security's request and report messages and the two commands that wait for them
 * creatable by name.
 */
#include "interfaces/USSI/Registrations.h"

#include "interfaces/USSI/ShaftSecurityCommands.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

namespace USSI {

void registerUSSIClasses()
{
    CMsgUSSSet::registerClass();
    CMsgUSSState::registerClass();
    CCmdUSSCheckSet::registerClass();
    CCmdUSSCheckState::registerClass();
}

}  // namespace USSI
