// The value of the parameter last delivered for an id, read as a number: its effective value
// (the temporary one, else the permanent one), a switch as 0 or 1.
//
//     if (const std::optional<std::int32_t> limit = PARI::lastParameterLong(318)) rate = *limit;
#pragma once

#include <cstdint>
#include <optional>

namespace PARI {

// Nothing when none was delivered or its value is no number.
std::optional<double> lastParameterNumber(std::int32_t id);
// As above, a float truncated toward zero.
std::optional<std::int32_t> lastParameterLong(std::int32_t id);

}  // namespace PARI
