/*
 * Turns calculated tension steps into 32-bit integers, by rounding or by clamping a 64-bit sum.
 */
#include "machine/TTAVX1/ITension2StepperPosition.h"

#include <algorithm>
#include <cstdint>

#include "parameters/PARI/CVariant.h"

namespace TTAVX1 {

std::int32_t ITension2StepperPosition::whole(double r)
{
    // 2.4 gives 2 and 2.6 gives 3, while -2.6 becomes -2.1 and gives -2.
    return PARI::CVariant::truncateToLong(r + 0.5);
}

std::int32_t ITension2StepperPosition::saturate(std::int64_t sum)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace TTAVX1
