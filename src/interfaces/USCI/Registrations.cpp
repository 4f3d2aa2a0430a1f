/*
 * Gathers the registration of the run state message and the five run control commands, so a new
 * scriptable class needs its line here.
 */
#include "interfaces/USCI/Registrations.h"

#include "interfaces/USCI/CMsgUSCState.h"
#include "interfaces/USCI/RunControlCommands.h"

namespace USCI {

void registerUSCIClasses()
{
    CMsgUSCState::registerClass();
    CCmdUSCGetControl::registerClass();
    CCmdUSCSetStartRunConditions::registerClass();
    CCmdUSCStartFading::registerClass();
    CCmdUSCStopResume::registerClass();
    CCmdUSCStartKickback::registerClass();
}

}  // namespace USCI
