// The machine controller's manager interface ("MAC"), installed once by the machine controller.
#pragma once

#include "system/SYMI/TManagerInterface.h"

namespace MACI {

class IMachineController;

class IMachineControllerMGR : public SYMI::TManagerInterface<IMachineControllerMGR> {
public:
    static constexpr const char* code = "MAC";

    // The mode controller, or null before it exists.
    virtual IMachineController* getMachineController() = 0;
    // Writes the stitch counters to the EEPROM now, from any thread while the system runs: for
    // a restart that ends the process without the shut-down steps. False when nothing was
    // written.
    virtual bool storeCounters() { return false; }
};

}  // namespace MACI
