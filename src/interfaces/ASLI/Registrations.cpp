/*
 * Registers the five stitch regulator messages in one call; another class needs its own line here.
 */
#include "interfaces/ASLI/Registrations.h"

#include "interfaces/ASLI/StitchRegulatorMessages.h"

namespace ASLI {

void registerASLIClasses()
{
    CMsgASLSewResult::registerClass();
    CMsgASLSew::registerClass();
    CMsgASLRange::registerClass();
    CMsgASLSetStitchLength::registerClass();
    CMsgASLFabricMovedTooFast::registerClass();
}

}  // namespace ASLI
