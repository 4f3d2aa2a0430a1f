/*
 * Runs the strategy once per step count without a consumer and keeps the results in two tables
 * indexed by that count, so a question costs one index. Both tables hold the entry for 0 steps
 * from the start, so they are never empty and a look-up past the end can answer the last entry.
 */
#include "io/IOPI/CStepperRampTraversingTimeCalculator.h"

#include <algorithm>

#include "io/IOPI/TraceChannel.h"

namespace IOPI {

namespace {

std::int32_t magnitude(std::int32_t steps)
{
    // Negating as unsigned avoids signed overflow: -5 gives 5, while the lowest 32-bit value stays
    // negative, which calculate clamps to 0 and lookUp turns away.
    return steps >= 0 ? steps : std::int32_t(0u - std::uint32_t(steps));
}

}  // namespace

void CStepperRampTraversingTimeCalculator::calculate(const CStepperRampStrategyRef& strategy, std::int32_t steps)
{
    m_longest.assign(1, 0);
    m_exact.assign(1, 0);
    if (strategy.isNull()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "Traversing times asked of no strategy");
        return;
    }
    const std::int32_t n = std::max<std::int32_t>(magnitude(steps), 0);
    m_longest.reserve(std::size_t(n) + 1);
    m_exact.reserve(std::size_t(n) + 1);
    std::int32_t longest = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t remaining = i;
        std::int32_t timeUs = 0;
        strategy->runRamp(remaining, timeUs, nullptr);
        // The run counts time down from 0, so a motion of 1500 us leaves -1500 and is stored as
        // 1500.
        const std::int32_t exact = std::int32_t(0u - std::uint32_t(timeUs));
        m_exact.push_back(exact);
        // Exact times of 0, 900 and 850 give longest times of 0, 900 and 900.
        longest = std::max(longest, exact);
        m_longest.push_back(longest);
    }
}

std::int32_t CStepperRampTraversingTimeCalculator::lookUp(const std::vector<std::int32_t>& table,
                                                          std::int32_t steps) const
{
    const std::int32_t n = magnitude(steps);
    if (n < 0 || std::size_t(n) >= table.size()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  " More steps then calculated! Steps: ", steps, " MaxSteps: ", std::int32_t(table.size()));
        return table.back();
    }
    return table[std::size_t(n)];
}

std::int32_t CStepperRampTraversingTimeCalculator::getTime(std::int32_t steps) const
{
    return lookUp(m_longest, steps);
}

std::int32_t CStepperRampTraversingTimeCalculator::getExactTime(std::int32_t steps) const
{
    return lookUp(m_exact, steps);
}

}  // namespace IOPI
