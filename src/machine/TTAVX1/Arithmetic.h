// Sums of 32-bit positions that wrap as the machine's 32-bit arithmetic does, without
// undefined behaviour.
#pragma once

#include <cstdint>

namespace TTAVX1 {

inline std::int32_t wrappedAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappedSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace TTAVX1
