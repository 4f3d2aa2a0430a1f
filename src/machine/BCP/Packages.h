// The accessory link's package shapes: the two addresses, the protocol ids, the limits of the
// format and the making of the machine's extended packages, whose two-byte values are split
// into 7-bit halves.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/BCPI/CBCPPackage.h"

namespace BCP {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kMachineAddress = 0;
constexpr std::int32_t kAccessoryAddress = 1;
constexpr std::int32_t kProtocolCmp = 0;
constexpr std::int32_t kProtocolSp = 1;
constexpr std::size_t kShortHeaderSize = 4;
constexpr std::size_t kExtendedHeaderSize = 8;
// The largest value of two 7-bit halves.
constexpr std::int32_t kMaxPayload = 16383;

// A new extended package (no reference yet) from the machine to the address.
BCPI::CBCPPackage* makeMachinePackage(std::int32_t protocolId, std::int32_t destination, const Bytes& payload);
// The payload bytes the package holds: its length field, cut to the bytes that follow the
// header; 0 for a package that is not valid.
std::int32_t payloadLength(const BCPI::CBCPPackage& package);
// Whether every payload byte from first to last (inclusive) is a 7-bit value.
bool isSevenBit(const BCPI::CBCPPackage& package, std::int32_t first, std::int32_t last);

}  // namespace BCP
