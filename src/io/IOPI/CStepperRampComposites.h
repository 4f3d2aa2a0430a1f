// The strategies that decide which children run, how often and when, by trying them out in
// dry runs first: repeat a pattern as often as it fits, wait first so the children end with
// the time budget, pick the fastest (or slowest in-budget) child, pick one of two strategies by
// the step count.
#pragma once

#include <cstdint>
#include <vector>

#include "io/IOPI/CStepperRampStrategyWithChildren.h"

namespace IOPI {

// The children's pattern repeated as many whole times as it fits into the steps, in blocks
// of up to 255 passes; the steps of an incomplete pass are left for later strategies.
class CStepperRampStrategyRepeatableRamp : public CStepperRampStrategyWithChildren {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyRepeatableRamp)

    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    std::int32_t getMinSteps() override { return 0; }
    Nesting getNesting() const override { return Nesting::kRepeatsBlocks; }
};

// Waits first, when the children use exactly all steps within the budget, so that they end
// when the budget ends.
class CStepperRampStrategyAsLateAsPossible : public CStepperRampStrategyWithChildren {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyAsLateAsPossible)

    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
};

// Runs one child: among those that make exactly the steps, the one that leaves most time
// ("Fastest") or the slowest one that keeps the budget (else the one that overruns least).
// Without such a child nothing runs.
class CStepperRampStrategyBestSpeed : public CStepperRampStrategyWithChildren {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyBestSpeed)

    void serialize(SERI::ISerContext& context) override;
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    // The smallest of the children's, 0 without children.
    std::int32_t getMinSteps() override;

    void setFastest(bool fastest) { m_fastest = fastest; }

private:
    bool m_fastest = true;
};

// The lower strategy for motions of up to "StepRange" steps, the upper one above. Both must
// be there; while one is missing it runs nothing (an Error line).
class CStepperRampStrategyStepRange : public IStepperRampStrategy {
    QEL_RAMP_STRATEGY_CLASS(CStepperRampStrategyStepRange)

    void serialize(SERI::ISerContext& context) override;
    void runRamp(std::int32_t& steps, std::int32_t& timeUs, IStepperRampCB* consumer) override;
    // The smaller of the two present ones' (0 with none).
    std::int32_t getMinSteps() override;
    void resolveReferences(IStepperRampStrategy& root) override;
    const char* getConfigurationError() const override;
    void getRunStrategies(std::vector<IStepperRampStrategy*>& strategies) const override;

    void setStepRange(std::int32_t stepRange) { m_stepRange = stepRange; }
    void setStrategies(IStepperRampStrategy* lowerEqual, IStepperRampStrategy* upper)
    {
        m_lowerEqual = lowerEqual;
        m_upper = upper;
    }

private:
    std::int32_t m_stepRange = 0;
    CStepperRampStrategyRef m_lowerEqual;
    CStepperRampStrategyRef m_upper;
};

}  // namespace IOPI
