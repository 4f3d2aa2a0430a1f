// One package of the accessory link: its bytes (header, then payload), shared by counted
// reference between the line driver and the interpreter, with read-only accessors for the
// header. Byte 0 is the start byte 0xAA; bits 7 to 5 of byte 1 give a short (4-byte, 000)
// or long (8-byte, 001) header and bits 4 to 0 the protocol id; each header value is its
// first byte times 128 plus its second byte (bytes 2-3, and 4-5 and 6-7 of a long header).
// The accessors of a package that is not valid give -1 (0 for payload bytes, false for the
// header kind); so does a payload byte beyond the bytes received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/MMU/CRefCounted.h"

namespace BCPI {

class CBCPPackage : public MMU::CRefCounted {
public:
    static constexpr std::uint8_t kStartByte = 0xAA;

    explicit CBCPPackage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    CBCPPackage(const std::uint8_t* bytes, std::size_t count) : m_bytes(bytes, bytes + count) {}

    const std::vector<std::uint8_t>& getBytes() const { return m_bytes; }
    // At least 4 bytes, the start byte, and a short or long header.
    bool isValid() const;
    bool isShortHeader() const;
    std::int32_t getProtocolId() const;
    std::int32_t getValue23() const;
    std::int32_t getValue45() const;
    std::int32_t getValue67() const;
    // The payload byte at the index; 0 beyond the payload received.
    std::uint8_t getPayloadByte(std::int32_t index) const;

private:
    std::int32_t valueAt(std::size_t first) const;

    const std::vector<std::uint8_t> m_bytes;
};

}  // namespace BCPI
