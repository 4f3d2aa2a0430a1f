/*
 * Walks a strategy tree depth first through getRunStrategies, either to find a given strategy or
 * to collect the first reason why the tree cannot run. Both walks carry their depth and end at the
 * same limit.
 */
#include "io/IOPI/CStepperRampStrategyCheck.h"

#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"

namespace IOPI {

namespace {

// Deeper trees are refused; it also bounds the walk should references ever form a cycle.
constexpr int kMaxDepth = 64;

bool runs(const IStepperRampStrategy& from, const IStepperRampStrategy& target, int depth)
{
    if (&from == &target) return true;
    // Giving up counts as found, so a link that cannot be followed to its end is treated as a
    // cycle.
    if (depth >= kMaxDepth) return true;
    std::vector<IStepperRampStrategy*> strategies;
    // A proxy lists its target once it is resolved, so the walk follows the links made so far.
    from.getRunStrategies(strategies);
    for (IStepperRampStrategy* strategy : strategies) {
        if (runs(*strategy, target, depth + 1)) return true;
    }
    return false;
}

std::string describe(const IStepperRampStrategy& strategy)
{
    return "'" + strategy.getStrategyName() + "' (" + strategy.getClassName() + ")";
}

std::string check(const IStepperRampStrategy& strategy, const IStepperRampStrategy* repeater, int depth)
{
    if (depth >= kMaxDepth) return "strategies nested deeper than " + std::to_string(kMaxDepth);
    if (const char* error = strategy.getConfigurationError()) return describe(strategy) + ": " + error;
    const IStepperRampStrategy::Nesting nesting = strategy.getNesting();
    // Tested before this strategy can become the repeater itself: an outermost repeatable ramp
    // passes, one inside another is refused.
    if (repeater != nullptr && nesting != IStepperRampStrategy::Nesting::kAnywhere) {
        return describe(strategy) + " cannot run inside the repeated blocks of " + describe(*repeater);
    }
    // The pointer is a copy for this call, so it reaches the strategies below but not the
    // siblings.
    if (nesting == IStepperRampStrategy::Nesting::kRepeatsBlocks) repeater = &strategy;
    std::vector<IStepperRampStrategy*> strategies;
    strategy.getRunStrategies(strategies);
    for (IStepperRampStrategy* nested : strategies) {
        std::string problem = check(*nested, repeater, depth + 1);
        if (!problem.empty()) return problem;
    }
    return std::string();
}

}  // namespace

bool runsStrategy(const IStepperRampStrategy& from, const IStepperRampStrategy& target)
{
    return runs(from, target, 0);
}

std::string checkStrategyTree(IStepperRampStrategy& root)
{
    return check(root, nullptr, 0);
}

}  // namespace IOPI
