// The checks of a strategy tree made when it is loaded: whether a strategy runs another one
// (a cycle through names), and whether every strategy of the tree can run as configured.
#pragma once

#include <string>

namespace IOPI {

class IStepperRampStrategy;

// Whether running `from` can run `target` (itself included).
bool runsStrategy(const IStepperRampStrategy& from, const IStepperRampStrategy& target);

// Why the tree cannot run as configured, or empty when it can: a strategy with a configuration
// error, or one inside the repeated blocks of a repeatable ramp that needs the blocks itself
// (a calculated ramp, a setting strategy, another repeatable ramp).
std::string checkStrategyTree(IStepperRampStrategy& root);

}  // namespace IOPI
