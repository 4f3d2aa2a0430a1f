/*
 * Fills the first two records of a control cycle: the measurement sample and the thickness
 * estimate made from it.
 */
#include "interfaces/PCSI/PressureControlRecords.h"

namespace PCSI {

void CFabricThicknessInput::fill(float distance, std::int32_t speed, float angle, bool speedFlag, float stepperPosition,
                                 bool stepperFlag)
{
    // Stamped before the values are stored, so the time marks the start of the fill.
    OSSI::IOSServiceMGR::getTimeStamp(m_timeStamp);
    m_distance = distance;
    m_speed = speed;
    m_angle = angle;
    m_speedFlag = speedFlag;
    m_stepperPosition = stepperPosition;
    m_stepperFlag = stepperFlag;
}

void CFabricThicknessResult::fill(const CFabricThicknessInput& input, float steadyThickness, float thickness, bool updated)
{
    m_stepperPosition = input.getStepperPosition();
    m_stepperFlag = input.getStepperFlag();
    // Keeps the sample's own time, not the moment of the estimate.
    m_timeStamp = input.getTimeStamp();
    m_speed = input.getSpeed();
    m_steadyThickness = steadyThickness;
    m_thickness = thickness;
    m_updated = updated;
}

}  // namespace PCSI
