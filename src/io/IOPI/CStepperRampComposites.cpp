/*
 * Chooses and arranges nested ramp strategies. A run with a null consumer only computes what would
 * remain of the steps and the time, so most decisions here are made on copies of both counters
 * before anything is emitted. The real run then passes the consumer on and lowers the caller's
 * counters. A dry run must therefore leave the same remainders as a real one, or the enclosing
 * strategies would plan with wrong numbers.
 */
#include "io/IOPI/CStepperRampComposites.h"

#include <algorithm>
#include <limits>

#include "io/IOPI/CStepperRampGenerators.h"
#include "io/IOPI/RampArithmetic.h"
#include "io/IOPI/TraceChannel.h"
#include "serialisation/SERI/CGlobalFactory.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

void CStepperRampStrategyRepeatableRamp::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    std::int32_t passSteps = steps;
    std::int32_t passTime = timeUs;
    CStepperRampStrategyWithChildren::runRamp(passSteps, passTime, nullptr);
    const std::int64_t d = std::int64_t(steps) - passSteps;
    const std::int64_t dt = std::int64_t(timeUs) - passTime;
    // A pattern that uses up no steps would never fill the motion, and a zero here would also
    // divide by zero below.
    if (d <= 0) return;
    const std::int64_t passes = steps / d;
    if (consumer != nullptr) {
        for (std::int64_t left = passes; left > 0;) {
            // The consumer gets the pattern once per block together with a repeat count. With 1000
            // steps and 3 per pass there are 333 passes, sent as blocks of 255 and 78, and 1 step
            // remains.
            const std::int64_t block = std::min<std::int64_t>(left, IStepperRampCB::kMaxRepeatCount);
            consumer->beginBlock(static_cast<std::int32_t>(block));
            // Each block replays the same pass from the same starting counters, so the caller's
            // values must stay unchanged until all blocks are out.
            std::int32_t s = steps;
            std::int32_t t = timeUs;
            CStepperRampStrategyWithChildren::runRamp(s, t, consumer);
            consumer->endBlock();
            left -= block;
        }
    }
    lowerWrapping(steps, d * passes);
    lowerWrapping(timeUs, dt * passes);
}

void CStepperRampStrategyAsLateAsPossible::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    std::int32_t s = steps;
    std::int32_t t = timeUs;
    CStepperRampStrategyWithChildren::runRamp(s, t, nullptr);
    // With a budget of 5000 and children that need 3000, t is 2000: that wait goes out first, and
    // the children then end with 0 left. If steps remain or the budget is overrun, no wait is
    // added.
    if (s == 0 && t > 0) {
        if (consumer != nullptr) addDelayInPieces(*consumer, t);
        lowerWrapping(timeUs, t);
        t = 0;
    }
    if (consumer != nullptr) {
        CStepperRampStrategyWithChildren::runRamp(steps, timeUs, consumer);
    } else {
        // The dry run reuses the remainders already computed, with t set to 0 if a wait was
        // counted, which matches the real run.
        steps = s;
        timeUs = t;
    }
}

void CStepperRampStrategyBestSpeed::serialize(SERI::ISerContext& context)
{
    CStepperRampStrategyWithChildren::serialize(context);
    SERI::stream(context, "Fastest", m_fastest);
}

std::int32_t CStepperRampStrategyBestSpeed::getMinSteps()
{
    // Only one child will run, so the least demanding one sets the limit.
    const Children& children = getChildren();
    if (children.empty()) return 0;
    std::int32_t least = std::numeric_limits<std::int32_t>::max();
    for (const CStepperRampStrategyRef& child : children) least = std::min(least, child->getMinSteps());
    return least;
}

void CStepperRampStrategyBestSpeed::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    IStepperRampStrategy* choice = nullptr;
    std::int32_t best = 0;
    for (const CStepperRampStrategyRef& child : getChildren()) {
        if (child->getMinSteps() > steps) continue;
        std::int32_t s = steps;
        std::int32_t r = timeUs;
        child->runRamp(s, r, nullptr);
        // A child that leaves steps over, or makes too many, would miss the target position, so it
        // is no candidate.
        if (s != 0) continue;
        bool take = false;
        if (choice == nullptr) {
            take = true;
        } else if (m_fastest) {
            take = r > best;
        } else if (r >= 0) {
            take = best <= 0 || r < best;
        } else {
            // An overrunning child replaces only one that overruns more: after a remainder of
            // -500, one of -200 is taken, while a child within the budget is kept.
            take = best < 0 && r > best;
        }
        if (take) {
            choice = child.get();
            best = r;
        }
    }
    // The trials worked on copies, so the chosen child now runs on the caller's counters; with no
    // choice both stay as they were.
    if (choice != nullptr) choice->runRamp(steps, timeUs, consumer);
}

void CStepperRampStrategyStepRange::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "StepRange", m_stepRange);
    IStepperRampStrategy* lowerEqual = m_lowerEqual.get();
    IStepperRampStrategy* upper = m_upper.get();
    // Reading fills raw pointers that start at null, and the references take them over only after
    // both stream calls.
    if (isReading()) {
        lowerEqual = nullptr;
        upper = nullptr;
    }
    SERI::stream(context, "StrategyLowerEqualStepRange", lowerEqual, SERI::CGlobalFactory::getInstance());
    SERI::stream(context, "StrategyUpperStepRange", upper, SERI::CGlobalFactory::getInstance());
    if (isReading()) {
        m_lowerEqual = lowerEqual;
        m_upper = upper;
    }
}

const char* CStepperRampStrategyStepRange::getConfigurationError() const
{
    return m_lowerEqual.isNull() || m_upper.isNull() ? "it needs both of its nested strategies" : nullptr;
}

void CStepperRampStrategyStepRange::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    // This check protects the dereference below, which needs both strategies. With a range of 100,
    // 100 steps go to the lower strategy and 101 to the upper.
    if (const char* error = getConfigurationError()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy ", getStrategyName(),
                  " runs nothing: ", error);
        return;
    }
    (m_stepRange < steps ? m_upper : m_lowerEqual)->runRamp(steps, timeUs, consumer);
}

std::int32_t CStepperRampStrategyStepRange::getMinSteps()
{
    if (m_lowerEqual.isNull()) return m_upper.isNull() ? 0 : m_upper->getMinSteps();
    if (m_upper.isNull()) return m_lowerEqual->getMinSteps();
    return std::min(m_lowerEqual->getMinSteps(), m_upper->getMinSteps());
}

void CStepperRampStrategyStepRange::resolveReferences(IStepperRampStrategy& root)
{
    if (!m_lowerEqual.isNull()) m_lowerEqual->resolveReferences(root);
    if (!m_upper.isNull()) m_upper->resolveReferences(root);
}

void CStepperRampStrategyStepRange::getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const
{
    if (!m_lowerEqual.isNull()) strategies.push_back(m_lowerEqual.get());
    if (!m_upper.isNull()) strategies.push_back(m_upper.get());
}

}  // namespace IOPI
