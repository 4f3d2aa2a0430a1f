/*
 * Computes both CRCs a byte at a time from tables of 256 entries, which are built at compile time,
 * one entry for each byte value.
 */
#include "framework/UTIL/Checksum.h"

#include <array>

namespace UTIL {

namespace {

constexpr std::array<std::uint8_t, 256> makeCrc8Table()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i;
        for (int bit = 0; bit < 8; ++bit) v = (v & 1u) ? (v >> 1) ^ 0xB2u : v >> 1;
        table[i] = static_cast<std::uint8_t>(v);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> makeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i << 8;
        // Only the low 16 bits matter; the cast drops the rest. For i = 1, v reaches 0x8000 after
        // seven shifts, and the eighth gives 0x11021, stored as 0x1021.
        for (int bit = 0; bit < 8; ++bit) v = (v & 0x8000u) ? (v << 1) ^ 0x1021u : v << 1;
        table[i] = static_cast<std::uint16_t>(v);
    }
    return table;
}

constexpr auto kCrc8Table = makeCrc8Table();
constexpr auto kCrc16Table = makeCrc16Table();

}  // namespace

std::uint8_t crc8(std::uint8_t start, const void* bytes, std::uint32_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    // Inverting here and at the end lets a result serve as the start of the next block, as the two
    // inversions cancel out.
    std::uint8_t value = static_cast<std::uint8_t>(~start);
    for (std::uint32_t i = 0; i < length; ++i) value = kCrc8Table[value ^ p[i]];
    return static_cast<std::uint8_t>(~value);
}

std::uint16_t crc16(std::uint16_t start, const void* bytes, std::uint32_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint16_t value = start;
    for (std::uint32_t i = 0; i < length; ++i) {
        value = static_cast<std::uint16_t>((value << 8) ^ kCrc16Table[((value >> 8) ^ p[i]) & 0xFF]);
    }
    return value;
}

}  // namespace UTIL
