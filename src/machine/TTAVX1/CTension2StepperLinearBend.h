// The tension as a line through two calibrated points that bends upward at a turning point
// ("Tension2StepperLinearBend"): the steps calibrated at the tensions L and H (parameters 427
// and 428, valid while 429 has a value) give the slope, and above the turning tension T the
// line rises F times as steep. Calibrated steps that are equal fall back to the factory steps
// (the DEFAULT layers of 427 and 428); when 429 says they were calibrated, the calibration is
// undone in the parameter store and the settings are saved.
#pragma once

#include "machine/TTAVX1/ITension2StepperPosition.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/ParameterRequestMessages.h"

namespace TTAVX1 {

class CTension2StepperLinearBend : public ITension2StepperPosition,
                                   public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                                   public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender {
public:
    static constexpr const char* kClassName = "Tension2StepperLinearBend";

    struct CPoints {
        double low = 0.0;      // L
        double high = 0.0;     // H
        double turning = 0.0;  // T
        double factor = 0.0;   // F
    };

    CTension2StepperLinearBend() = default;
    explicit CTension2StepperLinearBend(const CPoints& points) : m_points(points) {}

    const char* getName() const override { return kClassName; }
    void serialize(SERI::ISerContext& context) override;

    bool prepare() override;
    bool getRelativeSteps(double x, std::int32_t& steps) override;
    bool getSteps(double x, std::int32_t& steps) override;
    bool getTension(std::int32_t steps, double& x) override;
    const char* getConfigurationError() const override;

    // Takes the factory steps of 427 and 428; with 429 set, also clears it, requests those
    // steps and saves. True when both had values.
    bool resetToDefaultSteps();
    // Always true; the slope keeps its value where the points make none.
    bool computeSlope();
    double getSlope() const { return m_slope; }

private:
    // The slope, the lower intercept and the bend (false unless the slope rises).
    bool computeLines();

    CPoints m_points;
    double m_stepsLow = 0.0;
    double m_stepsHigh = 0.0;
    double m_slope = 0.0;
    double m_interceptLow = 0.0;
    double m_interceptHigh = 0.0;
    double m_stepsAtTurn = 0.0;
};

}  // namespace TTAVX1
