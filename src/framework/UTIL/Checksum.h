// Table-driven checksums: an 8-bit CRC (reflected polynomial 0xB2, inverted at start and
// end) that guards stored records, and the 16-bit CRC with polynomial 0x1021.
#pragma once

#include <cstdint>

namespace UTIL {

std::uint8_t crc8(std::uint8_t start, const void* bytes, std::uint32_t length);
// Most significant bit first, no inversion: start 0 over "123456789" gives 0x31C3.
std::uint16_t crc16(std::uint16_t start, const void* bytes, std::uint32_t length);

}  // namespace UTIL
