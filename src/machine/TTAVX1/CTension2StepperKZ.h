// The tension as a straight line between a minimum and a maximum ("Tension2StepperKZ"): a
// tension between TensionMin and TensionMax makes steps between StepMin and StepMax, and the
// user's step adjustment (parameter 257) moves the absolute position. Without the adjustment
// nothing converts.
#pragma once

#include "machine/TTAVX1/ITension2StepperPosition.h"

namespace TTAVX1 {

class CTension2StepperKZ : public ITension2StepperPosition {
public:
    static constexpr const char* kClassName = "Tension2StepperKZ";

    struct CLimits {
        double tensionMin = 0.0;
        double tensionMax = 0.0;
        std::int32_t stepMin = 0;
        std::int32_t stepMax = 0;
    };

    CTension2StepperKZ() = default;
    explicit CTension2StepperKZ(const CLimits& limits) : m_limits(limits) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;

    bool prepare() override { return true; }
    bool getRelativeSteps(double x, std::int32_t& steps) override;
    bool getSteps(double x, std::int32_t& steps) override;
    // In whole tension units, a tenth of getSteps' argument unit.
    bool getTension(std::int32_t steps, double& x) override;
    const char* getConfigurationError() const override;

private:
    CLimits m_limits;
};

}  // namespace TTAVX1
