/*
 * Assembles the machine's outgoing packages and measures or checks the payload of given ones.
 */
#include "machine/BCP/Packages.h"

#include <algorithm>

namespace BCP {

BCPI::CBCPPackage* makeMachinePackage(std::int32_t protocolId, std::int32_t destination, const Bytes& payload)
{
    // Length and addresses are split by 128: a payload of 300 bytes gives the halves 2 and 44. The
    // payload may hold at most kMaxPayload bytes, or the high half would no longer fit 7 bits.
    const auto length = static_cast<std::int32_t>(payload.size());
    Bytes bytes = {BCPI::CBCPPackage::kStartByte,
                   static_cast<std::uint8_t>(0x20 | (protocolId & 0x1F)),
                   static_cast<std::uint8_t>(length / 128),
                   static_cast<std::uint8_t>(length % 128),
                   static_cast<std::uint8_t>(kMachineAddress / 128),
                   static_cast<std::uint8_t>(kMachineAddress % 128),
                   static_cast<std::uint8_t>(destination / 128),
                   static_cast<std::uint8_t>(destination % 128)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return new BCPI::CBCPPackage(std::move(bytes));
}

std::int32_t payloadLength(const BCPI::CBCPPackage& package)
{
    if (!package.isValid()) return 0;
    const std::size_t header = package.isShortHeader() ? kShortHeaderSize : kExtendedHeaderSize;
    const std::size_t size = package.getBytes().size();
    // The comparison keeps the unsigned subtraction from wrapping when the package is shorter than
    // its header.
    const auto present = static_cast<std::int32_t>(size > header ? size - header : 0);
    return std::min(package.getValue23(), present);
}

bool isSevenBit(const BCPI::CBCPPackage& package, std::int32_t first, std::int32_t last)
{
    // An empty range, with first above last, passes.
    for (std::int32_t i = first; i <= last; ++i) {
        if (package.getPayloadByte(i) > 0x7F) return false;
    }
    return true;
}

}  // namespace BCP
