// The tension as a broken line through three calibrated points ("Tension2Stepper3Point"): the
// steps calibrated at the tensions L, H and X (parameters 427, 428, 631; X not calibrated while
// 631 is 0) make a line below and a line above the break point B, once without and once with
// the service offset of each point (629, 630, 632). Without a highest point the line on the far
// side of B follows from the near one and the factor F. The norm slope N, the slope that
// stepper travel times are taken at, becomes the steeper of the configured and the calibrated
// upper slope.
#pragma once

#include "machine/TTAVX1/ITension2StepperPosition.h"

namespace TTAVX1 {

class CTension2Stepper3Point : public ITension2StepperPosition {
public:
    static constexpr const char* kClassName = "Tension2Stepper3Point";

    struct CLine {
        double slope = 0.0;
        double intercept = 0.0;
    };
    // The stored values.
    struct CPoints {
        double low = 0.0;        // L
        double high = 0.0;       // H
        double highest = 0.0;    // X
        double breakPoint = 0.0; // B
        double factor = 0.0;     // F
        double normSlope = 0.0;  // N
    };

    CTension2Stepper3Point() = default;
    explicit CTension2Stepper3Point(const CPoints& points) : m_points(points) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;

    bool prepare() override;
    bool getRelativeSteps(double x, std::int32_t& steps) override;
    bool getRelativeStepsNorm(double x, std::int32_t& steps) override;
    bool getSteps(double x, std::int32_t& steps) override;
    bool getStepsWithoutOffset(double x, std::int32_t& steps) override;
    bool getTension(std::int32_t steps, double& x) override;
    const char* getConfigurationError() const override;

    const CPoints& getPoints() const { return m_points; }

private:
    // The two lines through the steps at L, H and X (sX taken only when the highest point is
    // calibrated); false when a span it divides by is 0.
    bool makeLines(double sL, double sH, double sX, bool highestCalibrated, CLine& below, CLine& above) const;
    std::int32_t stepsOn(const CLine& below, const CLine& above, double x) const;

    CPoints m_points;
    CLine m_below;
    CLine m_above;
    CLine m_belowWithOffset;
    CLine m_aboveWithOffset;
};

}  // namespace TTAVX1
