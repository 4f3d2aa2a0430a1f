// The level and category numbers of trace lines. A line's level and a channel's level use
// the same numbers; categories are single bits.
#pragma once

#include <cstdint>

namespace TCSI {

namespace Level {
constexpr std::int32_t FatalError = 1;
constexpr std::int32_t Error = 2;
constexpr std::int32_t Warning = 3;
constexpr std::int32_t Info = 4;
}  // namespace Level

namespace Category {
constexpr std::int32_t Default = 1;
constexpr std::int32_t In = 2;
constexpr std::int32_t Out = 4;
constexpr std::int32_t Processing = 8;
constexpr std::int32_t Master = 16;
constexpr std::int32_t Slave = 32;
constexpr std::int32_t Manual = 64;
constexpr std::int32_t Hardware = 128;
}  // namespace Category

}  // namespace TCSI
