/*
 * Converts tensions to stepper positions and back along two straight lines that meet at a break
 * point. A successful prepare must come first: it reads the calibrated steps and offsets and has
 * makeLines build one pair of lines without the offsets and one with them. The conversions only
 * evaluate the stored lines, so a changed parameter has no effect until prepare runs again.
 */
#include "machine/TTAVX1/CTension2Stepper3Point.h"

#include <algorithm>
#include <cmath>

#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

constexpr double kNearlyZero = 1e-13;

// The line through (x1, y1) and (x2, y2); false for x1 = x2.
bool lineThrough(double x1, double y1, double x2, double y2, CTension2Stepper3Point::CLine& line)
{
    if (x2 == x1) return false;
    line.slope = (y2 - y1) / (x2 - x1);
    line.intercept = y1 - line.slope * x1;
    return true;
}

CTension2Stepper3Point::CLine lineWithSlope(double slope, double x, double y)
{
    return {slope, y - slope * x};
}

}  // namespace

void CTension2Stepper3Point::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "CalibrationTensionLow", m_points.low);
    SERI::stream(context, "CalibrationTensionHigh", m_points.high);
    SERI::stream(context, "CalibrationTensionHighest", m_points.highest);
    SERI::stream(context, "CalibrationBreakPoint", m_points.breakPoint);
    // makeLines still uses this factor while the highest point is not calibrated, whatever its
    // stored name says.
    SERI::stream(context, "TensionHighFactorObsolete", m_points.factor);
    SERI::stream(context, "NormSlopeHigh", m_points.normSlope);
}

// Checks only the two points that makeLines draws its first line through; its other refusals
// depend on whether the highest point is calibrated.
const char* CTension2Stepper3Point::getConfigurationError() const
{
    const CPoints& p = m_points;
    if (p.breakPoint >= p.high && p.high == p.low) return "CalibrationTensionLow equals CalibrationTensionHigh";
    if (p.breakPoint < p.high && p.highest == p.high) return "CalibrationTensionHighest equals CalibrationTensionHigh";
    return nullptr;
}

bool CTension2Stepper3Point::makeLines(double sL, double sH, double sX, bool highestCalibrated, CLine& below,
                                       CLine& above) const
{
    const CPoints& p = m_points;
    if (p.breakPoint >= p.high) {
        // For example, 100 steps at 10 and 500 at 30 give slope 20 and intercept -100, so 700 at a
        // break point of 40; a factor of 2 then gives slope 40 and intercept -900 above it.
        if (!lineThrough(p.low, sL, p.high, sH, below)) return false;
        const double yB = below.slope * p.breakPoint + below.intercept;
        if (highestCalibrated) return lineThrough(p.breakPoint, yB, p.highest, sX, above);
        above = lineWithSlope(below.slope * p.factor, p.breakPoint, yB);
        return true;
    }
    if (!lineThrough(p.high, sH, p.highest, sX, above)) return false;
    // The lower line is hung on the upper one's value here, which keeps the two joined at the
    // break point.
    const double yB = above.slope * p.breakPoint + above.intercept;
    if (highestCalibrated) return lineThrough(p.low, sL, p.breakPoint, yB, below);
    if (p.factor == 0.0) return false;
    below = lineWithSlope(above.slope / p.factor, p.breakPoint, yB);
    return true;
}

bool CTension2Stepper3Point::prepare()
{
    const auto sL = lastLong(ParamId::LowerTensionSteps);
    const auto sH = lastLong(ParamId::HigherTensionSteps);
    const auto sX = lastLong(ParamId::HighestTensionSteps);
    const auto oL = lastLong(ParamId::LowerTensionStepsOffset);
    const auto oH = lastLong(ParamId::HigherTensionStepsOffset);
    const auto oX = lastLong(ParamId::HighestTensionStepsOffset);
    if (!sL || !sH || !sX || !oL || !oH || !oX) return false;
    CLine below;
    CLine above;
    CLine belowWithOffset;
    CLine aboveWithOffset;
    const double low = *sL;
    const double high = *sH;
    const double highest = *sX;
    // Decided without the offset and used for both pairs, so an offset alone cannot make the
    // highest point count as calibrated.
    const bool calibrated = *sX != 0;
    if (!makeLines(low, high, highest, calibrated, below, above)) return false;
    if (!makeLines(low + *oL, high + *oH, highest + *oX, calibrated, belowWithOffset, aboveWithOffset)) return false;
    // Stored only once both calls have succeeded, because makeLines may fill one line and then
    // fail; a failure leaves the earlier lines in place.
    m_below = below;
    m_above = above;
    m_belowWithOffset = belowWithOffset;
    m_aboveWithOffset = aboveWithOffset;
    // The norm slope is only ever raised here: 40 against a calibrated 45 becomes 45, while 50
    // stays. Zero or less counts as not configured.
    if (m_points.normSlope <= 0.0) {
        m_points.normSlope = m_aboveWithOffset.slope;
    } else if (m_aboveWithOffset.slope > m_points.normSlope) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "TTA Slope (",
                  m_aboveWithOffset.slope, ") from Calibration is higher than norm slope (", m_points.normSlope, ")");
        m_points.normSlope = m_aboveWithOffset.slope;
    }
    return true;
}

bool CTension2Stepper3Point::getRelativeSteps(double x, std::int32_t& steps)
{
    // A tension difference needs no intercept; the slope above the break point serves on both
    // sides of it.
    steps = whole(m_aboveWithOffset.slope * x);
    return true;
}

bool CTension2Stepper3Point::getRelativeStepsNorm(double x, std::int32_t& steps)
{
    steps = whole(m_points.normSlope * x);
    return true;
}

std::int32_t CTension2Stepper3Point::stepsOn(const CLine& below, const CLine& above, double x) const
{
    const CLine& line = x <= m_points.breakPoint ? below : above;
    return whole(line.slope * x + line.intercept);
}

bool CTension2Stepper3Point::getSteps(double x, std::int32_t& steps)
{
    steps = stepsOn(m_belowWithOffset, m_aboveWithOffset, x);
    return true;
}

bool CTension2Stepper3Point::getStepsWithoutOffset(double x, std::int32_t& steps)
{
    steps = stepsOn(m_below, m_above, x);
    return true;
}

bool CTension2Stepper3Point::getTension(std::int32_t steps, double& x)
{
    const CLine& above = m_aboveWithOffset;
    const CLine& below = m_belowWithOffset;
    // A nearly flat line cannot be inverted, so its calibrated tension stands in.
    const double tAbove = std::fabs(above.slope) < kNearlyZero ? m_points.high : (steps - above.intercept) / above.slope;
    const double tBelow = std::fabs(below.slope) < kNearlyZero ? m_points.low : (steps - below.intercept) / below.slope;
    // With the steeper line above, the smaller result lies on its own line: for slopes 20 and 40
    // as in makeLines, 1100 steps give 60 and 50, hence 50.
    x = std::min(tAbove, tBelow);
    return true;
}

}  // namespace TTAVX1
