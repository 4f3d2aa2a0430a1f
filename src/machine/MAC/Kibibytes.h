// Byte counts published as whole KiB in a long parameter.
#pragma once

#include <cstdint>
#include <limits>

namespace MAC {

// The bytes in KiB, rounded down; a count whose KiB do not fit a long gives the largest long.
constexpr std::int32_t kibibytes(std::uint64_t bytes)
{
    constexpr std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    const std::uint64_t kib = bytes / 1024;
    return static_cast<std::int32_t>(kib < largest ? kib : largest);
}

}  // namespace MAC
