/*
 * Produces the steps and waits of a stepper motion, from stored tables or by calculation. Each
 * generator lowers the remaining steps and time by what it plays and, when a consumer is given,
 * emits the same motion as step times inside beginBlock and endBlock pairs. The count given to
 * beginBlock repeats the block's content, which keeps long constant stretches short. Named
 * strategies must be resolved before a calculated ramp can run them.
 */
#include "io/IOPI/CStepperRampGenerators.h"

#include <algorithm>

#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/RampArithmetic.h"
#include "io/IOPI/TraceChannel.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

void addDelayInPieces(IStepperRampStrategy::IStepperRampCB& consumer, std::int32_t delayUs)
{
    using CB = IStepperRampStrategy::IStepperRampCB;
    consumer.beginBlock(1);
    std::int32_t rest = delayUs;
    while (rest > 0) {
        // One addDelay call takes at most kMaxDelayUs, so a wait of twice that limit plus 5
        // becomes three pieces, the last being 5. A delay of zero or less leaves an empty block.
        const std::int32_t piece = std::min(rest, CB::kMaxDelayUs);
        consumer.addDelay(piece);
        rest -= piece;
    }
    consumer.endBlock();
}

void CStepperRampStrategySimpleRamp::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "Ramp", m_ramp);
}

std::int32_t CStepperRampStrategySimpleRamp::totalTime()
{
    // Zero means not summed yet, so the table is normally walked once and later dry runs reuse the
    // sum. An empty table is summed again each time and still gives 0.
    if (m_totalTimeUs == 0) {
        for (std::uint16_t t : m_ramp) raiseWrapping(m_totalTimeUs, t);
    }
    return m_totalTimeUs;
}

std::int32_t CStepperRampStrategySimpleRamp::getMinSteps()
{
    return static_cast<std::int32_t>(m_ramp.size());
}

void CStepperRampStrategySimpleRamp::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    // The dry run takes the totals in one go and must match the loop below: a ramp of 900, 700 and
    // 500 lowers the steps by 3 and the time by 2100. Nothing checks that enough steps remain;
    // that is up to the caller.
    if (consumer == nullptr) {
        lowerWrapping(steps, static_cast<std::int64_t>(m_ramp.size()));
        lowerWrapping(timeUs, totalTime());
        return;
    }
    consumer->beginBlock(1);
    for (std::uint16_t t : m_ramp) {
        lowerWrapping(steps, 1);
        lowerWrapping(timeUs, t);
        consumer->addStep(t);
    }
    consumer->endBlock();
}

std::int32_t CStepperRampStrategySimpleRampInvertedDirection::getMinSteps()
{
    // Steps made backwards add to the distance still to go, so the requirement is negative and
    // offsets what sibling strategies need.
    return -CStepperRampStrategySimpleRamp::getMinSteps();
}

void CStepperRampStrategySimpleRampInvertedDirection::runRamp(std::int32_t& steps, std::int32_t& timeUs,
                                                              IStepperRampCB* consumer)
{
    if (consumer == nullptr) {
        // Ten steps back turn 100 remaining steps into 110, while the time still goes down.
        raiseWrapping(steps, static_cast<std::int64_t>(ramp().size()));
        lowerWrapping(timeUs, totalTime());
        return;
    }
    consumer->invertDirection();
    consumer->beginBlock(1);
    for (std::uint16_t t : ramp()) {
        raiseWrapping(steps, 1);
        lowerWrapping(timeUs, t);
        consumer->addStep(t);
    }
    consumer->endBlock();
    // The second inversion restores the direction for whatever is played next, so the two calls
    // must stay paired.
    consumer->invertDirection();
}

void CStepperRampStrategyDynamicSymetric::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "Ramp", m_ramp);
}

const char* CStepperRampStrategyDynamicSymetric::getConfigurationError() const
{
    return m_ramp.empty() ? "its Ramp is empty" : nullptr;
}

void CStepperRampStrategyDynamicSymetric::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    if (m_ramp.empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Ramp strategy ", getStrategyName(),
                  " has no ramp to play");
        return;
    }
    // The count is copied because doStep lowers steps while the loops run.
    const std::int32_t n = steps;
    const std::int32_t up = n / 2;
    const std::int32_t down = n / 2;
    const std::int32_t middle = n % 2;
    if (consumer != nullptr) consumer->beginBlock(1);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Acceleration");
    std::int32_t i = 0;
    for (std::int32_t k = 0; k < up; ++k) doStep(i++, steps, timeUs, consumer);
    // After the loop i is one past the last index played. Stepping back makes the middle and the
    // first decelerating step repeat that index: 5 steps use indices 0, 1, 1, 1, 0 and 4 steps use
    // 0, 1, 1, 0.
    if (i > 0) --i;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Const");
    for (std::int32_t k = 0; k < middle; ++k) doStep(i, steps, timeUs, consumer);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Deceleration");
    for (std::int32_t k = 0; k < down; ++k) doStep(i--, steps, timeUs, consumer);
    if (consumer != nullptr) consumer->endBlock();
}

void CStepperRampStrategyDynamicSymetric::doStep(std::int32_t index, std::int32_t& steps, std::int32_t& timeUs,
                                                 IStepperRampCB* consumer)
{
    // Indices past the table hold its last entry, so 10 steps on a table of three play 0, 1, 2,
    // then 2 five more times, then 1, 0. The table must not be empty, since size() - 1 would wrap;
    // runRamp checks that first.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), m_ramp.size() - 1);
    const std::uint16_t t = m_ramp[at];
    lowerWrapping(timeUs, t);
    lowerWrapping(steps, 1);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "index: ", index, " Time: ",
              std::int32_t(t), " Remainigsteps: ", steps, " RemainingTime: ", timeUs);
    if (consumer != nullptr) consumer->addStep(t);
}

void CStepperRampStrategyCalculatedRamp::serialize(SERI::ISerContext& context)
{
    IStepperRampStrategy::serialize(context);
    SERI::stream(context, "MinStepUs", m_minStepUs);
    SERI::stream(context, "MaxStepUs", m_maxStepUs);
    SERI::stream(context, "StrategyNameAfterAcceleration", m_afterAccelerationName);
    SERI::stream(context, "StrategyNameBeforeDecceleration", m_beforeDecelerationName);
}

void CStepperRampStrategyCalculatedRamp::resolveReferences(IStepperRampStrategy& root)
{
    // The names take effect only here, so this has to happen before the ramp runs; a reference
    // that is null is skipped by runNamed.
    resolveStrategyName(root, m_afterAccelerationName, *this, m_afterAcceleration);
    resolveStrategyName(root, m_beforeDecelerationName, *this, m_beforeDeceleration);
}

void CStepperRampStrategyCalculatedRamp::getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const
{
    if (!m_afterAcceleration.isNull()) strategies.push_back(m_afterAcceleration.get());
    if (!m_beforeDeceleration.isNull()) strategies.push_back(m_beforeDeceleration.get());
}

void CStepperRampStrategyCalculatedRamp::runNamed(const CStepperRampStrategyRef& strategy, IStepperRampCB* consumer)
{
    if (strategy.isNull()) return;
    // The named strategy gets counters of its own that are thrown away, so it changes neither the
    // steps nor the time of the motion. That is why a dry run can leave it out and still give the
    // same remainders.
    std::int32_t steps = 0;
    std::int32_t timeUs = 0;
    strategy->runRamp(steps, timeUs, consumer);
}

// Computes each step time from the previous one, without a table. It accelerates up to the middle
// step or until m_minStepUs is reached, holds that time if reached, then decelerates. Both step
// limits must fit 16 bits, because addStep takes such a value.
void CStepperRampStrategyCalculatedRamp::runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    enum class Phase { kAccelerating, kConstant, kDecelerating, kFinished };
    const std::int64_t total = steps;
    if (total < 1) return;
    if (consumer != nullptr) consumer->beginBlock(1);
    const std::int64_t mid = (total - 1) >> 1;
    std::int64_t decelStart = 0;
    std::int64_t t = m_maxStepUs;
    // c carries the step time with 8 fractional bits, so that rounding t for output does not add
    // up over the ramp.
    std::int64_t c = t * 256;
    std::int64_t i = 0;
    std::int64_t n = 1;
    Phase phase = Phase::kAccelerating;
    while (i != total) {
        if (phase == Phase::kAccelerating || phase == Phase::kDecelerating) {
            lowerWrapping(steps, 1);
            lowerWrapping(timeUs, t);
            if (consumer != nullptr) consumer->addStep(static_cast<std::uint16_t>(t));
        }
        bool shorten = true;
        if (phase == Phase::kAccelerating && i == mid) {
            phase = Phase::kDecelerating;
            // A negative n makes the same formula lengthen the step time, undoing the acceleration
            // in reverse order. With a maximum of 1000 and a low enough minimum, 5 steps take
            // 1000, 600, 467, 600 and 1000.
            n = 4 * (i - total) + 1;
            // An even count has two middle steps of equal time, so this pass leaves t alone: 4
            // steps take 1000, 600, 600 and 1000.
            if (total % 2 == 0) {
                n += 4;
                shorten = false;
            }
        } else if (phase == Phase::kConstant) {
            if (i == decelStart) {
                phase = Phase::kDecelerating;
                if (consumer != nullptr) {
                    // The named strategy opens blocks of its own, so the current block is closed
                    // before it and a new one opened after it.
                    consumer->endBlock();
                    runNamed(m_beforeDeceleration, consumer);
                    consumer->beginBlock(1);
                }
                n = 4 * (i - total) + 5;
            }
            shorten = false;
        } else if (phase == Phase::kFinished) {
            shorten = false;
        }
        if (shorten) {
            if (i == total - 1) {
                phase = Phase::kFinished;
            } else {
                n += 4;
                // From 1000 the first pass has n = 5 and c = 256000, which drops by 102400 to
                // 153600; adding 128 before the shift rounds to the nearest, here 600.
                c = c - (2 * c) / n;
                t = (c + 128) >> 8;
                if (t <= m_minStepUs) {
                    phase = Phase::kConstant;
                    // The split keeps the total right: with 10 steps and i = 2, three steps are
                    // already played, 6 follow at constant speed and 1 is left for the
                    // deceleration.
                    decelStart = total - i;
                    t = m_minStepUs;
                    // Reached in the first pass the ramp has no room for a deceleration: the
                    // rest of the motion runs at the fastest step time, so it keeps its count.
                    std::int64_t constant = decelStart - i;
                    if (i == 0) constant = total - 1;
                    if (consumer != nullptr) {
                        consumer->endBlock();
                        runNamed(m_afterAcceleration, consumer);
                        std::int64_t left = constant;
                        do {
                            const std::int64_t chunk = std::min<std::int64_t>(left, IStepperRampCB::kMaxRepeatCount);
                            consumer->beginBlock(static_cast<std::int32_t>(std::max<std::int64_t>(chunk, 1)));
                            if (chunk > 0) consumer->addStep(static_cast<std::uint16_t>(t));
                            left -= chunk;
                            // The last block stays open on purpose, since the switch to
                            // deceleration or the end of the method closes it. 600 constant steps
                            // become blocks of 255, 255 and 90.
                            if (left > 0) consumer->endBlock();
                        } while (left > 0);
                    }
                    lowerWrapping(steps, constant);
                    lowerWrapping(timeUs, constant * t);
                    // The increment below lands on decelStart, where the next pass changes the
                    // phase without playing a step.
                    i = decelStart - 1;
                }
            }
        }
        ++i;
    }
    if (consumer != nullptr) consumer->endBlock();
}

void CStepperRampStrategyDelay::runRamp(std::int32_t&, std::int32_t& timeUs, IStepperRampCB* consumer)
{
    if (consumer != nullptr) addDelayInPieces(*consumer, getValue());
    // The whole wait is charged to the time in dry and real runs alike, while the step count is
    // left alone because a wait moves nothing.
    lowerWrapping(timeUs, getValue());
}

}  // namespace IOPI
