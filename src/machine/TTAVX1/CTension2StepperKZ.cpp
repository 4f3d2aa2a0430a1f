/*
 * Maps tensions linearly onto a limited step range and shifts the result by an adjustment
 * parameter. The parameter is read anew at each conversion, so a change takes effect with the next
 * call.
 */
#include "machine/TTAVX1/CTension2StepperKZ.h"

#include "machine/TTAVX1/Parameters.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

void CTension2StepperKZ::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TensionMin", m_limits.tensionMin);
    SERI::stream(context, "TensionMax", m_limits.tensionMax);
    SERI::stream(context, "StepMin", m_limits.stepMin);
    SERI::stream(context, "StepMax", m_limits.stepMax);
}

// Both spans serve as divisors, the tension span in getRelativeSteps and the step span in
// getTension.
const char* CTension2StepperKZ::getConfigurationError() const
{
    if (m_limits.tensionMax == m_limits.tensionMin) return "TensionMin equals TensionMax";
    if (m_limits.stepMax == m_limits.stepMin) return "StepMin equals StepMax";
    return nullptr;
}

bool CTension2StepperKZ::getRelativeSteps(double x, std::int32_t& steps)
{
    const CLimits& l = m_limits;
    if (getConfigurationError() != nullptr) return false;
    double t = x / 10.0;
    if (l.tensionMax < t) t = l.tensionMax;
    if (l.tensionMin > t) t = l.tensionMin;
    // The value is not used here, but refusing without it lets getSteps dereference it unchecked.
    if (!lastLong(ParamId::ThreadTensionAdjustment)) return false;
    // With tensions 0 to 20 and steps 100 to 1100, a t of 5 gives 250 + 100 = 350.
    std::int32_t s = whole(double(l.stepMax - l.stepMin) * t / (l.tensionMax - l.tensionMin)) + l.stepMin;
    if (s > l.stepMax) s = l.stepMax;
    if (s < l.stepMin) s = l.stepMin;
    steps = s;
    return true;
}

bool CTension2StepperKZ::getSteps(double x, std::int32_t& steps)
{
    std::int32_t relative = 0;
    if (!getRelativeSteps(x, relative)) return false;
    // Added in 64 bits so that a large adjustment cannot overflow before saturate limits the sum.
    steps = saturate(std::int64_t(relative) + *lastLong(ParamId::ThreadTensionAdjustment));
    return true;
}

bool CTension2StepperKZ::getTension(std::int32_t steps, double& x)
{
    const CLimits& l = m_limits;
    const auto adjustment = lastLong(ParamId::ThreadTensionAdjustment);
    if (!adjustment || getConfigurationError() != nullptr) return false;
    // The adjustment comes off before the clamping because the step limits apply to unadjusted
    // steps.
    double s = double(steps) - *adjustment;
    if (s > l.stepMax) s = l.stepMax;
    if (s < l.stepMin) s = l.stepMin;
    double t = (s - l.stepMin) * (l.tensionMax - l.tensionMin) / double(l.stepMax - l.stepMin);
    if (t > l.tensionMax) t = l.tensionMax;
    if (t < l.tensionMin) t = l.tensionMin;
    x = t;
    return true;
}

}  // namespace TTAVX1
