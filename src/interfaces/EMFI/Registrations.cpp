/*
 * Registers the medium notification and the loop-back command by explicit calls.
 */
#include "interfaces/EMFI/Registrations.h"

#include "interfaces/EMFI/MediumInterface.h"

namespace EMFI {

void registerEMFIClasses()
{
    CMsgEMFMediumNotification::registerClass();
    CCmdEMFCheckLoopBack::registerClass();
}

}  // namespace EMFI
