/*
 * Converts axis positions between steps and millimetres along a straight line through the mapping
 * origin, with the ratio of the two spans as its slope. Both conversions refuse a mapping with a
 * span of 0 in either unit, since each divides by one of them. Results in steps go through
 * truncateToSteps, which leaves the out parameter untouched on failure.
 */
#include "interfaces/AXIS/AxisState.h"

#include <cmath>
#include <limits>

namespace AXIS {

namespace {

bool fitsSteps(double value)
{
    return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool truncateToSteps(double value, std::int32_t& steps)
{
    const double whole = std::trunc(value);
    // Testing after the cut lets 2147483647.9 pass as 2147483647; the test must precede the cast,
    // which is undefined for NaN or values beyond 32 bits.
    if (!fitsSteps(whole)) return false;
    steps = static_cast<std::int32_t>(whole);
    return true;
}

bool CStepMapping::toSteps(float mm, std::int32_t& steps) const
{
    if (maxSteps == minSteps || maxMm == minMm) return false;
    const double d = static_cast<double>(mm) - mappingMmOrg;
    const double span = static_cast<double>(maxSteps) - minSteps;
    const float q = static_cast<float>(span * d / (static_cast<double>(maxMm) - minMm));
    // The half takes the sign of q, so both directions round alike: with 0 to 1000 steps over 0 to
    // 10 mm and origins of 0, 0.126 mm gives 12.6 and then 13 steps, and -0.126 mm gives -13.
    const double r = std::trunc(q >= 0.0F ? q + 0.5 : q - 0.5);
    return truncateToSteps(r + mappingStepOrg, steps);
}

bool CStepMapping::toMm(std::int32_t steps, float& mm) const
{
    if (maxSteps == minSteps || maxMm == minMm) return false;
    const double span = static_cast<double>(maxMm) - minMm;
    mm = static_cast<float>(mappingMmOrg + span * (static_cast<double>(steps) - mappingStepOrg) /
                                               (static_cast<double>(maxSteps) - minSteps));
    return std::isfinite(mm);
}

bool CStepMapping::isInRange(std::int32_t steps) const
{
    // The ends are sorted first because a mapping may run backwards: 500 to -500 still accepts 0.
    const std::int32_t low = minSteps < maxSteps ? minSteps : maxSteps;
    const std::int32_t high = minSteps < maxSteps ? maxSteps : minSteps;
    return steps >= low && steps <= high;
}

void CStepMapping::serialize(SERI::ISerContext& c, const CNames& names)
{
    SERI::stream(c, names.minSteps, minSteps);
    SERI::stream(c, names.maxSteps, maxSteps);
    SERI::stream(c, names.minMm, minMm);
    SERI::stream(c, names.maxMm, maxMm);
    SERI::stream(c, names.mappingStepOrg, mappingStepOrg);
    SERI::stream(c, names.mappingMmOrg, mappingMmOrg);
}

}  // namespace AXIS
