// The ramp strategies that make steps and waiting times: a stored list of step times played
// once, forward or against the motion; a stored ramp mirrored over any step count; a ramp
// computed in 8.8 fixed point between a slowest and a fastest step time, with a constant
// part handed on in blocks of up to 255 steps; a pure wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"
#include "io/IOPI/RampStrategyClass.h"

namespace IOPI {

class CStepperRampStrategySimpleRamp : public IStepperRampStrategy {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySimpleRamp)

    void serialize(SERI::ISerContext& context) override;
    // One block with a step per entry.
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    // The number of entries.
    std::int32_t getMinSteps() override;

    std::vector<std::uint16_t>& ramp() { return m_ramp; }

protected:
    // The sum of the entries, cached once it is not 0.
    std::int32_t totalTime();

private:
    std::vector<std::uint16_t> m_ramp;
    std::int32_t m_totalTimeUs = 0;
};

// The list played against the motion's direction: it gives steps back to the motion.
class CStepperRampStrategySimpleRampInvertedDirection : public CStepperRampStrategySimpleRamp {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategySimpleRampInvertedDirection)

    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override;
};

// The stored ramp up, held, and down again over exactly the remaining steps.
class CStepperRampStrategyDynamicSymetric : public IStepperRampStrategy {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyDynamicSymetric)

    void serialize(SERI::ISerContext& context) override;
    // An empty ramp makes nothing (an Error line).
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override { return 0; }
    const char* getConfigurationError() const override;
    // One step with entry i of the ramp (its last entry beyond it).
    virtual void doStep(std::int32_t index, std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer);

    std::vector<std::uint16_t>& ramp() { return m_ramp; }

private:
    std::vector<std::uint16_t> m_ramp;
};

// Acceleration from MaxStepUs towards MinStepUs (c := c - 2c/n, n = 5, 9, 13, ... in 8.8
// fixed point), a constant part at MinStepUs when the motion is long enough, and the mirrored
// deceleration. The strategies named "StrategyNameAfterAcceleration" and
// "StrategyNameBeforeDecceleration" run, with no steps and no time, where the constant part
// begins and ends (typically a change of current table or step divisor).
class CStepperRampStrategyCalculatedRamp : public IStepperRampStrategy {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyCalculatedRamp)

    void serialize(SERI::ISerContext& context) override;
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override { return 1; }
    void resolveReferences(IStepperRampStrategy& root) override;
    void getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const override;
    Nesting getNesting() const override { return Nesting::kOutermost; }

    void setStepTimes(std::uint16_t minStepUs, std::uint16_t maxStepUs)
    {
        m_minStepUs = minStepUs;
        m_maxStepUs = maxStepUs;
    }
    void setNamedStrategies(const std::string& afterAcceleration, const std::string& beforeDeceleration)
    {
        m_afterAccelerationName = afterAcceleration;
        m_beforeDecelerationName = beforeDeceleration;
    }

private:
    void runNamed(const CStepperRampStrategyRef& strategy, IStepperRampCB* consumer);

    std::uint16_t m_minStepUs = 1;
    std::uint16_t m_maxStepUs = 1;
    std::string m_afterAccelerationName;
    std::string m_beforeDecelerationName;
    CStepperRampStrategyRef m_afterAcceleration;
    CStepperRampStrategyRef m_beforeDeceleration;
};

// A wait of "DelayUs", handed on in pieces of at most 10000 µs.
class CStepperRampStrategyDelay : public TSingleValueStrategy<std::int32_t> {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyDelay)

    CStepperRampStrategyDelay() : TSingleValueStrategy("DelayUs") {}
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
};

// Hands a wait to the consumer in pieces of at most 10000 µs, inside one block (nothing for
// a wait of 0 or less).
void addDelayInPieces(IStepperRampStrategy::IStepperRampCB& consumer, std::int32_t delayUs);

}  // namespace IOPI
