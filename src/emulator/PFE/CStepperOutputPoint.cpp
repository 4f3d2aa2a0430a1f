/*
 * Plays stepper motions at once, inside the executing call, and moves an electrical phase and an
 * axis position together. A motion is first prepared from the current strategy and then executed
 * in one of two ways: the listener moves the motor directly as the strategy calls it back, or the
 * steps are recorded first and then played while an input is watched. A step list needs no
 * preparation; there the phase leads and the position is aligned to it. Each new position is
 * propagated through the expression network before the next step.
 */
#include "emulator/PFE/CStepperOutputPoint.h"

#include <cmath>
#include <limits>

#include "emulator/PFE/TraceChannel.h"
#include "framework/TCSI/TraceLevels.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IInterruptCB.h"

namespace PFE {

namespace {

// The quarter steps of phase that one step of a divisor moves (0: none the motor plays).
std::int32_t phaseIncrement(std::uint16_t stepDivisor)
{
    switch (stepDivisor) {
    case 1: return 4;
    case 2: return 2;
    case 4: return 1;
    default: return 0;
    }
}

std::int32_t modulo16(std::int64_t value)
{
    // The remainder in C++ takes the sign of the dividend, so 16 is added: -3 gives -3, then 13.
    return static_cast<std::int32_t>(((value % 16) + 16) % 16);
}

void traceRefusal(const std::string& pointId, const std::string& reason)
{
    QEL_TRACE(PFE::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Stepper ", pointId,
              " cannot play the motion: ", reason);
}

}  // namespace

// Carries the prepared motion and moves the owner as the strategy makes its steps.
class CStepperOutputPoint::CStepperRampStrategyListener : public IOPI::IStepperRampStrategy::IStepperRampCB {
public:
    explicit CStepperRampStrategyListener(CStepperOutputPoint& owner) : owner(owner) {}

    void reset(bool stepping)
    {
        pendingPhase = -1;
        stepDivisor = 0;
        repeatCount = 0;
        tableSet = false;
        tableSelected = false;
        steppingEnabled = stepping;
        badDivisor = false;
    }

    void onBlockEnd() override
    {
        repeatCount = 0;
        // A phase that no step has used ends with its block, and with a count of 0 a step outside
        // a block moves nothing.
        pendingPhase = -1;
    }
    void addDelay(std::int32_t) override {}
    void invertDirection() override { forward = !forward; }
    void onBlockStart(std::int32_t count) override { repeatCount = count; }
    void setCurrentTable(const std::vector<std::int32_t>&, std::uint16_t, IOPI::IStepperRampStrategy*) override
    {
        tableSet = true;
    }
    void addStep(std::uint16_t) override
    {
        if (!steppingEnabled) return;
        // The first step after a table index only sets the phase to that index; the position stays
        // and no divisor is needed.
        if (pendingPhase >= 0) {
            owner.m_phase = modulo16(pendingPhase);
            pendingPhase = -1;
            return;
        }
        const std::int32_t increment = phaseIncrement(stepDivisor);
        if (increment == 0) {
            badDivisor = true;
            return;
        }
        // One call stands for the whole block: with a count of 5 and a divisor of 2 the phase
        // moves by 5 x 2 = 10 quarter steps.
        for (std::int32_t i = 0; i < repeatCount; ++i) owner.moveByPhase(forward ? increment : -increment);
    }
    void useCurrentTable(std::uint16_t) override { tableSelected = true; }
    void useCurrentTableItemIndex(const std::uint32_t& index) override
    {
        // Limited to the largest signed value, because a negative pending phase means that there
        // is none.
        pendingPhase = index > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(index);
    }
    void useStepDivisor(std::uint16_t divisor) override { stepDivisor = divisor; }

    CStepperOutputPoint& owner;
    IOPI::CStepperRampStrategyRef strategy;
    // The prepared motion, and the counters of the one being played.
    bool preparedForward = true;
    std::int32_t preparedSteps = 0;
    std::int32_t preparedBudgetUs = 0;
    bool forward = true;
    std::int32_t steps = 0;
    std::int32_t timeBudgetUs = 0;
    std::int32_t repeatCount = 1;
    std::uint16_t stepDivisor = 0;
    std::int32_t pendingPhase = -1;
    bool steppingEnabled = true;
    bool tableSet = false;
    bool tableSelected = false;
    // A step came with a divisor the motor cannot play.
    bool badDivisor = false;
    IOPI::CStepperRampSingleStep recorder;
};

CStepperOutputPoint::CStepperOutputPoint() : m_listener(std::make_unique<CStepperRampStrategyListener>(*this)) {}

CStepperOutputPoint::~CStepperOutputPoint() = default;

void CStepperOutputPoint::resolve()
{
    m_identity.initFromExpression(*this);
    m_synchStep = readUnsignedInteger("SynchStep");
    m_reduction = readFloat("Reduction");
    CInputExpression::resolve();
    // The base class has to be resolved first: its computed value is the position the axis starts
    // from.
    m_position.store(CInputExpression::compute(), std::memory_order_relaxed);
    m_minValue = readFloat("MinValue");
    m_maxValue = readFloat("MaxValue");
    // Written as a negated comparison so that NaN is reported too; infinity needs the second test.
    if (!(m_reduction > 0.0) || !std::isfinite(m_reduction)) report(TCSI::Level::Error, "Reduction must be above 0");
    if (!(m_minValue <= m_maxValue)) report(TCSI::Level::Error, "MinValue lies above MaxValue");
}

void CStepperOutputPoint::setPosition(double position)
{
    if (position > m_maxValue) position = m_maxValue;
    if (position < m_minValue) position = m_minValue;
    // Stored before the value is propagated, so that whatever reads getPosition during the
    // propagation finds the new position.
    m_position.store(position, std::memory_order_relaxed);
    setValue(position);
}

void CStepperOutputPoint::moveByPhase(std::int32_t quarterSteps)
{
    const std::int32_t newPhase = m_phase + quarterSteps;
    // With a reduction of 2, a full step of 4 quarter steps moves the position by 4 / 32 = 0.125.
    // At a bound the position stops, but the phase still moves on.
    setPosition(getPosition() + quarterSteps / (16.0 * m_reduction));
    m_phase = modulo16(newPhase);
}

bool CStepperOutputPoint::doPrepareMotion(std::int32_t quarterSteps, std::int32_t timeBudgetUs)
{
    if (m_strategy.isNull()) {
        traceRefusal(m_identity.getPointId(), "it has no motion strategy");
        return false;
    }
    // The smallest 32-bit value has no positive counterpart, so negating it below would overflow.
    if (quarterSteps == std::numeric_limits<std::int32_t>::min()) {
        traceRefusal(m_identity.getPointId(), "its step count has no magnitude in 32 bits");
        return false;
    }
    CStepperRampStrategyListener& l = *m_listener;
    // The listener holds its own reference, so a strategy set later does not touch the motion
    // already prepared. A refusal above leaves an earlier prepared motion in place.
    l.strategy = m_strategy;
    l.preparedForward = quarterSteps > 0;
    l.preparedSteps = quarterSteps >= 0 ? quarterSteps : -quarterSteps;
    l.preparedBudgetUs = timeBudgetUs;
    return true;
}

void CStepperOutputPoint::setMotionStrategy(IOPI::CStepperRampStrategyRef strategy)
{
    m_strategy = strategy;
}

void CStepperOutputPoint::setEndCondition(std::int32_t endConditionKind, IOPI::IDigitalInput* input)
{
    m_endConditionKind = endConditionKind;
    m_endConditionInput = input;
    m_continue = true;
    if (input != nullptr) {
        input->startup();
        input->enable();
        input->getValue(m_endConditionValue);
    }
}

bool CStepperOutputPoint::doExecuteMotion(IOPI::IInterruptCB* callback)
{
    CStepperRampStrategyListener& l = *m_listener;
    if (l.strategy.isNull()) {
        traceRefusal(m_identity.getPointId(), "no motion is prepared");
        return false;
    }
    l.reset(true);
    // The run works on copies of the prepared values, so the same motion can be executed again
    // without preparing it anew.
    l.forward = l.preparedForward;
    l.steps = l.preparedSteps;
    l.timeBudgetUs = l.preparedBudgetUs;
    l.strategy->runRamp(l.steps, l.timeBudgetUs, &l);
    if (l.badDivisor) traceRefusal(m_identity.getPointId(), "a step without a step divisor of 1, 2 or 4");
    // The step counter has to come down to 0 during the run. The answer judges the motion only
    // after it was played: steps already made stay made even when the result is false.
    const bool played = l.steps == 0 && l.tableSet && l.tableSelected && !l.badDivisor;
    if (played && callback != nullptr) callback->onInterrupt();
    return played;
}

bool CStepperOutputPoint::doExecuteMotion(std::int32_t endConditionKind, IOPI::IDigitalInput* input,
                                          IStepperMotionDoneCB* done)
{
    CStepperRampStrategyListener& l = *m_listener;
    if (l.strategy.isNull()) {
        traceRefusal(m_identity.getPointId(), "no motion is prepared");
        return false;
    }
    const bool watching = endConditionKind == IOPI::kEndConditionPositiveEdge ||
                          endConditionKind == IOPI::kEndConditionNegativeEdge ||
                          endConditionKind == IOPI::kEndConditionBothEdges;
    if (watching && input == nullptr) {
        traceRefusal(m_identity.getPointId(), "its end condition has no input");
        return false;
    }
    const std::int32_t signedSteps = l.preparedForward ? l.preparedSteps : -l.preparedSteps;
    IOPI::CStepperRampSingleStep& recorder = l.recorder;
    if (!recorder.start(l.strategy, signedSteps, l.preparedBudgetUs)) return false;
    // Every recorded step is checked before the first one is played, so a refusal here leaves
    // phase and position as they were.
    for (std::int32_t i = 0; i < recorder.getEntryCount(); ++i) {
        if (phaseIncrement(recorder.getEntry(i).stepDivisor) == 0) {
            traceRefusal(m_identity.getPointId(), "a step without a step divisor of 1, 2 or 4");
            return false;
        }
    }
    std::int32_t previous = 0;
    // Sampled before the first step, so that an edge caused by that very step is noticed.
    if (input != nullptr) input->getValue(previous);
    std::int32_t afterCondition = 0;
    bool fired = false;
    std::int32_t phase = m_phase;
    std::int32_t tableValue = 0;
    std::uint16_t stepTime = 0;
    while (recorder.getNextStep(phase, tableValue, stepTime)) {
        const IOPI::CStepperRampSingleStep::CStepEntry& entry = recorder.getEntry(recorder.getCursor());
        // Counts from the step after the one that fired, with the sign against the direction: 5
        // more forward steps are reported as -5, 5 more backward steps as 5.
        if (fired) afterCondition += entry.forward ? -1 : 1;
        // A step that leaves the phase where it is does not move the axis either.
        if (phase != m_phase) {
            const std::int32_t increment = phaseIncrement(entry.stepDivisor);
            setPosition(getPosition() + (entry.forward ? increment : -increment) / (16.0 * m_reduction));
        }
        m_phase = phase;
        if (!fired && watching) {
            std::int32_t sample = 0;
            // Read after the position was propagated, so the sample belongs to the step just made.
            // Once the condition has fired, the input is no longer read.
            input->getValue(sample);
            fired = IOPI::endConditionFires(endConditionKind, previous, sample);
            previous = sample;
            if (fired) recorder.adjustTableIndex();
        }
    }
    // Also called when the condition never fired; the count is then 0.
    if (done != nullptr) done->onMotionDone(true, afterCondition);
    return true;
}

void CStepperOutputPoint::doExecuteStepList(IOPI::IInterruptCB* callback, const IOPI::CStepTimeList& stepTimes,
                                            std::int32_t stepMode, bool, bool forward, std::uint32_t repeatCount,
                                            bool setPhase, std::int32_t phase, bool, std::int32_t)
{
    static constexpr std::int32_t kIncrements[] = {4, 2, 1};
    if (setPhase) {
        m_phase = modulo16(phase);
        alignPositionToPhase();
    }
    if (stepMode >= 0 && stepMode <= 2) {
        const std::int32_t increment = forward ? kIncrements[stepMode] : -kIncrements[stepMode];
        for (std::uint32_t pass = 0; pass < repeatCount; ++pass) {
            // Each entry is one step and its time is not used: 10 entries in mode 1, repeated 3
            // times, make 30 steps of 2 quarter steps.
            for (auto entry = stepTimes.begin(); entry != stepTimes.end(); ++entry) {
                m_phase = modulo16(m_phase + increment);
                alignPositionToPhase();
            }
        }
    } else {
        traceRefusal(m_identity.getPointId(), "step mode " + std::to_string(stepMode) + " is none of 0, 1 and 2");
    }
    // Called after a refused step mode as well, with no step made.
    if (callback != nullptr) callback->onInterrupt();
}

void CStepperOutputPoint::alignPositionToPhase()
{
    const double scale = 16.0 * m_reduction;
    const double a = std::floor(getPosition() * scale + 0.5);
    // The position is rounded to whole quarter steps, and with the synch step added their
    // remainder by 16 is the phase that belongs to it. With a reduction of 1 and a synch step of
    // 0, position 0.5 is 8 quarter steps and implies phase 8.
    const std::int32_t implied = modulo16(static_cast<std::int64_t>(a) + m_synchStep);
    std::int32_t d = m_phase - implied;
    // Takes the shorter way round the 16 phases, leaving -8 to 8: phase 1 against an implied 15
    // gives -14, which becomes 2.
    if (d >= 9) d -= 16;
    if (d < -8) d += 16;
    double position = (a + d) / scale;
    // The same phase on the other side of the present position, 16 quarter steps away: where d is
    // -6, the alternative is 10. It is used when the nearest position breaks a bound.
    const double alternative = (d <= 0 ? a + d + 16 : a + d - 16) / scale;
    if (position > m_maxValue || position < m_minValue) {
        const bool above = position > m_maxValue;
        position = alternative;
        if ((above && position < m_minValue) || (!above && position > m_maxValue)) {
            traceRefusal(m_identity.getPointId(), "no position within its bounds has the phase " + std::to_string(m_phase));
            // The position stays as it was, while the phase keeps its new value.
            return;
        }
    }
    m_position.store(position, std::memory_order_relaxed);
    setValue(position);
}

}  // namespace PFE
