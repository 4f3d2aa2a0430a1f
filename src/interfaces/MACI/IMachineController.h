// The machine controller's mode controller: requests of mode changes and the lock count that
// refuses them while it is above 0.
#pragma once

#include <cstdint>

namespace MACI {

class IMachineController {
public:
    virtual ~IMachineController() = default;

    // False adds one to the lock count, true takes one from it (never below 0).
    virtual void allowChangeRunMode(bool allow) = 0;
    // (1, 0)
    virtual void changeToEmbroidery() = 0;
    // The mode active before the current one.
    virtual void changeToPreviousMode() = 0;
    // The run mode active before the current one.
    virtual void changeToPreviousRunMode() = 0;
    // (4, subMode)
    virtual void changeToProductionTest(std::int32_t subMode) = 0;
    // (2, subMode)
    virtual void changeToService(std::int32_t subMode) = 0;
    // (3, subMode)
    virtual void changeToSetup(std::int32_t subMode) = 0;
    // (0, 0)
    virtual void changeToSewing() = 0;
    // (6, subMode)
    virtual void changeToStitchRegulator(std::int32_t subMode) = 0;
    // (5, 0)
    virtual void changeToUICalibration() = 0;
    // Asks the mode controller to terminate the system.
    virtual void terminate() = 0;
};

}  // namespace MACI
