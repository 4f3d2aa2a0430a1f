// The time a strategy needs for motions of every step count up to one, computed once by dry
// runs so that later questions are look-ups: the exact time of n steps, and the longest time
// of any motion up to n steps (which never falls as n grows).
#pragma once

#include <cstdint>
#include <vector>

#include "io/IOPI/IStepperRampStrategy.h"

namespace IOPI {

class CStepperRampTraversingTimeCalculator {
public:
    // Rebuilds both tables for 0 to |steps| steps. An empty reference leaves only the entry for
    // 0 steps (an Error line on "IOPI").
    void calculate(const CStepperRampStrategyRef& strategy, std::int32_t steps);
    // The times of |steps| steps in microseconds. Beyond the tables: an Error line on "IOPI"
    // and the time of the most steps calculated.
    std::int32_t getTime(std::int32_t steps) const;
    std::int32_t getExactTime(std::int32_t steps) const;

private:
    std::int32_t lookUp(const std::vector<std::int32_t>& table, std::int32_t steps) const;

    std::vector<std::int32_t> m_longest{0};
    std::vector<std::int32_t> m_exact{0};
};

}  // namespace IOPI
