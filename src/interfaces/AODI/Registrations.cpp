/*
 * Registers the three audio output messages; another class needs its own line here.
 */
#include "interfaces/AODI/Registrations.h"

#include "interfaces/AODI/AudioOutputMessages.h"

namespace AODI {

void registerAODIClasses()
{
    CMsgAODStartPlayingWaveFile::registerClass();
    CMsgAODStopPlayingWaveFile::registerClass();
    CMsgAODPlayingWaveFileStateChanged::registerClass();
}

}  // namespace AODI
