/*
 * Registers the exception message's class; creating it by name depends on this call.
 */
#include "system/EXMI/Registrations.h"

#include "system/EXMI/CMsgEXMThrowException.h"

namespace EXMI {

void registerEXMIClasses()
{
    CMsgEXMThrowException::registerClass();
}

}  // namespace EXMI
