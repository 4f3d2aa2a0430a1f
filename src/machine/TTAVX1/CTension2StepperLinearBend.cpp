/*
 * Converts between thread tension and stepper steps along a line with a bend. Each conversion
 * starts in computeSlope, which refreshes the two calibrated step counts through prepare, or
 * through resetToDefaultSteps when they are missing or equal, and derives the lower slope.
 * getSteps and getTension go on through computeLines, which adds both intercepts and the steps at
 * the bend, so the results follow the parameters without a separate update call.
 */
#include "machine/TTAVX1/CTension2StepperLinearBend.h"

#include <cmath>

#include "machine/TTAVX1/Parameters.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

constexpr double kBendNearlyZero = 1e-13;

bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) < kBendNearlyZero;
}

}  // namespace

void CTension2StepperLinearBend::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "CalibrationTensionLow", m_points.low);
    SERI::stream(context, "CalibrationTensionHigh", m_points.high);
    SERI::stream(context, "TensionTurningPoint", m_points.turning);
    SERI::stream(context, "TensionHighFactor", m_points.factor);
}

const char* CTension2StepperLinearBend::getConfigurationError() const
{
    if (m_points.factor == 0.0) return "TensionHighFactor is 0";
    return nullptr;
}

bool CTension2StepperLinearBend::prepare()
{
    // Tests whether the parameter has a value, not whether it is true. The step members are
    // written only once both numbers are present, so a failure leaves the earlier pair intact.
    if (!lastBool(ParamId::LowerHigherTensionStepsDone)) return false;
    const auto low = lastNumber(ParamId::LowerTensionSteps);
    const auto high = lastNumber(ParamId::HigherTensionSteps);
    if (!low || !high) return false;
    m_stepsLow = *low;
    m_stepsHigh = *high;
    return true;
}

bool CTension2StepperLinearBend::resetToDefaultSteps()
{
    const auto done = lastBool(ParamId::LowerHigherTensionStepsDone);
    if (!done) return false;
    if (*done) {
        PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(
            ParamId::LowerHigherTensionStepsDone, new PARI::CVariant(false), new PARI::CVariant(false),
            new PARI::CVariant(true))));
    }
    bool both = true;
    for (const std::int32_t id : {ParamId::LowerTensionSteps, ParamId::HigherTensionSteps}) {
        const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
        // The last announced record is const, so a clone is changed. Without its temporary layer
        // the clone can also serve as the request that puts the factory value back.
        const MMU::CRcPtr<PARI::CParameter> copy(last.isNull() ? nullptr : last->clone());
        if (!copy.isNull()) copy->clearTemp();
        const auto factory = defaultNumberOf(copy.get());
        if (!factory) {
            both = false;
            continue;
        }
        (id == ParamId::LowerTensionSteps ? m_stepsLow : m_stepsHigh) = *factory;
        if (*done) PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender::send(copy);
    }
    // Saving comes after the change requests so that it follows the restored values.
    if (*done) PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsSender::send();
    return both;
}

bool CTension2StepperLinearBend::computeSlope()
{
    if (!prepare() || nearlyEqual(m_stepsHigh, m_stepsLow)) resetToDefaultSteps();
    const CPoints& p = m_points;
    if (nearlyEqual(p.high, p.low)) return true;
    const double d = m_stepsHigh - m_stepsLow;
    double span = p.high - p.low;
    if (p.turning < p.high) {
        // The part above the bend counts factor times, which makes the slope that of the lower
        // line. With low 2, high 6, turning 4, factor 2 and steps 100 and 400, the span is 2 + 2 *
        // 2 = 6 and the slope 300 / 6 = 50.
        span = (p.turning - p.low) + p.factor * (p.high - p.turning);
    } else if (p.turning < p.low) {
        span = (p.high - p.low) * p.factor;
    }
    if (std::fabs(span) >= kBendNearlyZero) m_slope = d / span;
    return true;
}

bool CTension2StepperLinearBend::computeLines()
{
    computeSlope();
    m_interceptLow = m_stepsLow - m_slope * m_points.low;
    // Written as a negation so that NaN is rejected along with zero and negative slopes;
    // getTension relies on this when it divides by the slope.
    if (!(m_slope > 0.0)) return false;
    m_stepsAtTurn = m_slope * m_points.turning + m_interceptLow;
    // Chosen so that both lines meet at the bend. In the example above the bend lies at 200 steps
    // and this intercept is 200 - 50 * 2 * 4 = -200.
    m_interceptHigh = m_stepsAtTurn - m_slope * m_points.factor * m_points.turning;
    return true;
}

bool CTension2StepperLinearBend::getRelativeSteps(double x, std::int32_t& steps)
{
    computeSlope();
    // A difference needs no intercept; the steep slope above the bend is used for every x.
    steps = whole(m_slope * m_points.factor * x);
    return true;
}

bool CTension2StepperLinearBend::getSteps(double x, std::int32_t& steps)
{
    if (!computeLines()) return false;
    const CPoints& p = m_points;
    steps = p.turning < x ? whole(x * m_slope * p.factor + m_interceptHigh) : whole(x * m_slope + m_interceptLow);
    return true;
}

bool CTension2StepperLinearBend::getTension(std::int32_t steps, double& x)
{
    if (!computeLines()) return false;
    if (m_points.factor == 0.0) return false;
    // Picks the line by steps, as getSteps picks it by tension: 300 steps lie above 200, giving
    // (300 + 200) / 100 = 5.
    x = m_stepsAtTurn < steps ? (steps - m_interceptHigh) / (m_slope * m_points.factor) : (steps - m_interceptLow) / m_slope;
    return true;
}

}  // namespace TTAVX1
