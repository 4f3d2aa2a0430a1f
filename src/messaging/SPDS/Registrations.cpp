/*
 * Runs each class's own registerClass, the receive class before the send class.
 */
#include "messaging/SPDS/Registrations.h"

#include "messaging/SPDS/CMsgSPDReceive.h"
#include "messaging/SPDS/CMsgSPDSend.h"

namespace SPDS {

void registerSPDSClasses()
{
    CMsgSPDReceive::registerClass();
    CMsgSPDSend::registerClass();
}

}  // namespace SPDS
