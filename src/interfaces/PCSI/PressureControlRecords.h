// The records that the presser-foot control unit passes through its three strategy stages on
// every control cycle: a measurement sample, the thickness estimate, the pressure to apply and
// the stepper's new target. Plain records in memory; none is serialised.
#pragma once

#include <cstdint>

#include "framework/OSSI/IOSServiceMGR.h"

namespace PCSI {

// One sample of the measurements.
class CFabricThicknessInput {
public:
    // The machine angle in degrees of a machine-position reading: reading × 360 / 144 in
    // unsigned 32-bit integers (100 gives 250, 1 gives 2).
    static float machineAngle(std::uint32_t reading) { return static_cast<float>(reading * 360U / 144U); }

    // Takes the time stamp, then stores the values (note the order).
    void fill(float distance, std::int32_t speed, float angle, bool speedFlag, float stepperPosition, bool stepperFlag);

    float getStepperPosition() const { return m_stepperPosition; }
    bool getSpeedFlag() const { return m_speedFlag; }
    float getDistance() const { return m_distance; }
    // True when the stepper handler's position query answered false.
    bool getStepperFlag() const { return m_stepperFlag; }
    OSSI::TimeStamp getTimeStamp() const { return m_timeStamp; }
    float getAngle() const { return m_angle; }
    std::int32_t getSpeed() const { return m_speed; }

private:
    float m_stepperPosition = 0.0F;
    bool m_speedFlag = false;
    float m_distance = 0.0F;
    bool m_stepperFlag = false;
    OSSI::TimeStamp m_timeStamp = 0;
    float m_angle = 0.0F;
    std::int32_t m_speed = 0;
};

// The thickness estimate of a sample, with the sample's values the later stages need.
class CFabricThicknessResult {
public:
    // Copies position, stepper flag, time stamp and speed from the input; stores the estimates.
    void fill(const CFabricThicknessInput& input, float steadyThickness, float thickness, bool updated);

    float getStepperPosition() const { return m_stepperPosition; }
    bool getUpdated() const { return m_updated; }
    float getThickness() const { return m_thickness; }
    float getSteadyThickness() const { return m_steadyThickness; }
    bool getStepperFlag() const { return m_stepperFlag; }
    OSSI::TimeStamp getTimeStamp() const { return m_timeStamp; }
    std::int32_t getSpeed() const { return m_speed; }
    void setUpdated(bool updated) { m_updated = updated; }
    void setThickness(float thickness) { m_thickness = thickness; }
    void setSteadyThickness(float steadyThickness) { m_steadyThickness = steadyThickness; }

private:
    float m_stepperPosition = 0.0F;
    bool m_updated = false;
    float m_thickness = 0.0F;
    float m_steadyThickness = 0.0F;
    bool m_stepperFlag = false;
    OSSI::TimeStamp m_timeStamp = 0;
    std::int32_t m_speed = 0;
};

// A thickness result and the nominal pressure (millinewtons).
class CPressureSettingInput {
public:
    void fill(std::int32_t nominalPressure, const CFabricThicknessResult& thickness)
    {
        m_thickness = thickness;
        m_nominalPressure = nominalPressure;
    }
    const CFabricThicknessResult& getFabricThicknessResult() const { return m_thickness; }
    std::int32_t getNominalPressure() const { return m_nominalPressure; }

private:
    CFabricThicknessResult m_thickness;
    std::int32_t m_nominalPressure = 0;
};

// The pressure to apply (millinewtons).
class CPressureSettingResult {
public:
    std::int32_t getPressure() const { return m_pressure; }
    void setPressure(std::int32_t pressure) { m_pressure = pressure; }

private:
    std::int32_t m_pressure = 0;
};

// A thickness result and the pressure of a setting result.
class CPressureControllerInput {
public:
    void fill(const CPressureSettingResult& setting, const CFabricThicknessResult& thickness)
    {
        m_thickness = thickness;
        m_pressure = setting.getPressure();
    }
    const CFabricThicknessResult& getFabricThicknessResult() const { return m_thickness; }
    std::int32_t getPressure() const { return m_pressure; }

private:
    CFabricThicknessResult m_thickness;
    std::int32_t m_pressure = 0;
};

// The new target of the presser-foot stepper, in the unit of the input's StepperPosition.
class CPressureControllerResult {
public:
    float getStepperPosition() const { return m_stepperPosition; }
    void setStepperPosition(float stepperPosition) { m_stepperPosition = stepperPosition; }

private:
    float m_stepperPosition = 0.0F;
};

}  // namespace PCSI
