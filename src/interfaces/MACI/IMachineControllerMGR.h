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
};

}  // namespace MACI
