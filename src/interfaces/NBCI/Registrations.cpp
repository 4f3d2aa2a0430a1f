/*
 * Calls registerClass for the five clutch messages and then the state check; a class added to NBCI
 * needs its own call here.
 */
#include "interfaces/NBCI/Registrations.h"

#include "interfaces/NBCI/NeedleBarClutchCommands.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"

namespace NBCI {

void registerNBCIClasses()
{
    CMsgNBCEnableDeclutch::registerClass();
    CMsgNBCSetBastingMagnet::registerClass();
    CMsgNBCSetNeedleBarClutch::registerClass();
    CMsgNBCStateChanged::registerClass();
    CMsgNBCSkipStitch::registerClass();
    CCmdNBCState::registerClass();
}

}  // namespace NBCI
