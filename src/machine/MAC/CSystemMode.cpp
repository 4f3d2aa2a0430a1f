/*
 * Checks a pair of run mode and sub-mode against the bounds of the SYMI tables and fetches its
 * name; the pair stays unchanged.
 */
#include "machine/MAC/CSystemMode.h"

#include "system/SYMI/RunModes.h"

namespace MAC {

bool CSystemMode::isEnterable() const
{
    const bool runModeKnown = runMode >= SYMI::Sewing && runMode < SYMI::LAST_RUNMODE && runMode != SYMI::Lomvara;
    return runModeKnown && subMode >= SYMI::Default && subMode < SYMI::LAST_SUBMODE;
}

std::string CSystemMode::getName() const
{
    return SYMI::getRunModeName(runMode, subMode);
}

}  // namespace MAC
