// A mapping between a thread tension and a position of the tension stepper in steps. Tensions
// come in tenths (the handler multiplies by 10); step results become integers through whole.
// Calibration results reach a mapping as announced parameters, taken by prepare.
#pragma once

#include <cstdint>

#include "serialisation/SERI/IComplexType.h"

namespace TTAVX1 {

class ITension2StepperPosition : public SERI::IComplexType {
public:
    // Takes the calibration parameters; false when they are incomplete or make no line.
    virtual bool prepare() = 0;
    // Steps for a tension change.
    virtual bool getRelativeSteps(double x, std::int32_t& steps) = 0;
    // Steps for a tension change at the norm slope; by default getRelativeSteps.
    virtual bool getRelativeStepsNorm(double x, std::int32_t& steps) { return getRelativeSteps(x, steps); }
    // The position of a tension, with the service offsets.
    virtual bool getSteps(double x, std::int32_t& steps) = 0;
    // The position without the service offsets; by default getSteps.
    virtual bool getStepsWithoutOffset(double x, std::int32_t& steps) { return getSteps(x, steps); }
    // The inverse of getSteps.
    virtual bool getTension(std::int32_t steps, double& x) = 0;
    // Why the stored values cannot make a mapping (a span used as a divisor is 0), or null.
    virtual const char* getConfigurationError() const { return nullptr; }

    // Mappings of one kind exist once per handler: the id is always 1.
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    // r + 0.5 truncated toward zero, within the 32-bit range (not-a-number gives 0).
    static std::int32_t whole(double r);
    // The sum kept within the 32-bit range.
    static std::int32_t saturate(std::int64_t sum);
};

}  // namespace TTAVX1
