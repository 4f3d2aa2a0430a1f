// The automatic update controller's manager interface ("AUC"): the machine controller's start-up
// asks the update controller in which mode the machine should start.
#pragma once

#include <cstdint>

#include "system/SYMI/TManagerInterface.h"

namespace AUCI {

// The answer of the update controller, on its own thread. Note the order: sub mode first.
class IAUCPreferredModeCB {
public:
    virtual ~IAUCPreferredModeCB() = 0;
    // wanted: whether the machine should start in (runMode, subMode).
    virtual void onPreferredMode(bool wanted, std::int32_t subMode, std::int32_t runMode) = 0;
};
inline IAUCPreferredModeCB::~IAUCPreferredModeCB() = default;

class IAutomaticUpdateController {
public:
    virtual ~IAutomaticUpdateController() = 0;
    // Asks for the start-up mode the update controller prefers; answered later through the callback.
    virtual void getPreferredMode(IAUCPreferredModeCB* callback) = 0;
};
inline IAutomaticUpdateController::~IAutomaticUpdateController() = default;

class IAutomaticUpdateControllerMGR : public SYMI::TManagerInterface<IAutomaticUpdateControllerMGR> {
public:
    static constexpr const char* code = "AUC";

    // The update controller, or null before it exists.
    virtual IAutomaticUpdateController* getAutomaticUpdateController() = 0;
};

}  // namespace AUCI
