/*
 * Registers the message class CMsgValue through its own registerClass.
 */
#include "messaging/MSGI/Registrations.h"

#include "messaging/MSGI/CMsgValue.h"

namespace MSGI {

void registerMSGIClasses()
{
    CMsgValue::registerClass();
}

}  // namespace MSGI
