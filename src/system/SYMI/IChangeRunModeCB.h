// The mode master as the system manager sees it: the one subsystem allowed to choose run modes.
// It registers this callback with CSystemMGR::registerModeMaster and passes the same pointer
// with every change request (CSystemMGR::receiveEvChangeRunMode); the system manager answers
// through it.
#pragma once

#include "system/SYMI/RunModes.h"

namespace SYMI {

class IChangeRunModeCB {
public:
    virtual ~IChangeRunModeCB();
    // A change request came while a change was still in progress; it has been dropped.
    virtual void onChangeRefused() = 0;
    // Every start-up step is done: the first run mode may now be requested.
    virtual void onInitializationDone() = 0;
    // Every subsystem has entered the requested run mode.
    virtual void onRunModeSet(ERunModes runMode, ESYMISubModes subMode);
};

}  // namespace SYMI
