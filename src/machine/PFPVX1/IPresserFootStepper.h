// The presser-foot pressure stepper as the pressure object and the clearance condition reach
// it: moves in steps or millimetres, the calibration, the position and the conversions, and
// the range of allowed positions. Positions in steps are longs, foot positions mm as doubles.
#pragma once

#include <cstdint>

#include "interfaces/AXIS/AxisState.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PFPVX1 {

class IPresserFootStepper {
public:
    virtual ~IPresserFootStepper() = default;
    virtual void calibrate(bool /*immediate*/) {}
    virtual void startCalibration(SYMI::CConfirmationTokenPtr token) = 0;
    virtual void initialize(SYMI::CConfirmationTokenPtr token) = 0;
    virtual void moveToMm(double mm) = 0;
    virtual void moveToSteps(std::int32_t steps) = 0;
    virtual void confirmStep(SYMI::CConfirmationTokenPtr token) = 0;
    virtual bool readConfiguration() = 0;
    virtual bool resolveRelations() { return true; }
    virtual std::int32_t getDeviceUnitRangeMax() const = 0;
    virtual std::int32_t getDeviceUnitRangeMin() const = 0;
    // The position; true when the stepper is idle.
    virtual bool getPositionSteps(std::int32_t& steps) const = 0;
    virtual bool getPositionMm(double& mm) const = 0;
    virtual double stepsToMm(std::int32_t steps) const = 0;
    virtual std::int32_t mmToSteps(double mm) const = 0;
};

// Who hears every position report of the stepper: the position (null while it moves) and the
// position it moves to (null when none).
class IPresserFootStepperOwner {
public:
    virtual ~IPresserFootStepperOwner() = default;
    virtual void onStepperStateChanged(const AXIS::Steps& position, const AXIS::Steps& nextPosition) = 0;
};

}  // namespace PFPVX1
