// The remaining steps and time of a motion are 32-bit counters that wrap as the machine's do:
// these change them without undefined behaviour.
#pragma once

#include <cstdint>

namespace IOPI {

inline void lowerWrapping(std::int32_t& counter, std::int64_t amount)
{
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) - static_cast<std::uint32_t>(amount));
}

inline void raiseWrapping(std::int32_t& counter, std::int64_t amount)
{
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(amount));
}

}  // namespace IOPI
