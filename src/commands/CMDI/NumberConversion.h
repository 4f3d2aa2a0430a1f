// How a variable's double becomes an integer attribute: truncated toward zero to 64 bits
// (NaN gives 0, values beyond the range the nearest end), then cut to the attribute's width,
// so every value converts without undefined behaviour; and when a double counts as whole.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace CMDI {

inline std::int64_t truncateTo64(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// The low bits of the truncated value.
inline std::uint32_t truncateToLow32Unsigned(double value)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncateTo64(value)));
}
inline std::int32_t truncateToLow32(double value)
{
    return static_cast<std::int32_t>(truncateToLow32Unsigned(value));
}
inline std::uint16_t truncateToLow16(double value)
{
    return static_cast<std::uint16_t>(truncateToLow32Unsigned(value));
}
inline std::uint8_t truncateToLow8(double value)
{
    return static_cast<std::uint8_t>(truncateToLow32Unsigned(value));
}

// Whether the value is a whole number of the signed 32-bit range, and that number; NaN and
// values outside the range are not whole.
inline bool isWhole(double value, std::int32_t& whole)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return false;
    whole = static_cast<std::int32_t>(value);
    return static_cast<double>(whole) == value;
}

}  // namespace CMDI
