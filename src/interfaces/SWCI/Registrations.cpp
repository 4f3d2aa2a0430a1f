/*
 * Registers the two sewing-pattern messages, for loading a combination and selecting a pattern.
 */
#include "interfaces/SWCI/Registrations.h"

#include "interfaces/SWCI/SewingPatternMessages.h"

namespace SWCI {

void registerSWCIClasses()
{
    CMsgSWCLoadNewCombination::registerClass();
    CMsgSWCSelectPattern::registerClass();
}

}  // namespace SWCI
