/*
 * Registers the three test messages, then the command that waits for one of them,
 * CMsgSRCTestResponse.
 */
#include "interfaces/SRCI/Registrations.h"

#include "interfaces/SRCI/ServiceTestInterface.h"

namespace SRCI {

void registerSRCIClasses()
{
    CMsgSRCTestCommand::registerClass();
    CMsgSRCTestResponse::registerClass();
    CMsgSRCTestUserConfirmed::registerClass();
    CCmdSRCCheckTestResponse::registerClass();
}

}  // namespace SRCI
