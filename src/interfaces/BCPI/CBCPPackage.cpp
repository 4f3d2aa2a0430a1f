/*
 * Decodes the header and payload of a package on demand from its unchanging bytes. Each accessor
 * asks isValid first, which guarantees the 4 bytes of a short header and no more.
 */
#include "interfaces/BCPI/CBCPPackage.h"

namespace BCPI {

namespace {
constexpr std::size_t kShortHeader = 4;
constexpr std::size_t kLongHeader = 8;
}  // namespace

bool CBCPPackage::isValid() const
{
    // Below 0x40 leaves bits 7 and 6 clear, so bit 5 alone picks the header: 0x25 means a long
    // header and protocol id 5.
    return m_bytes.size() >= kShortHeader && m_bytes[0] == kStartByte && m_bytes[1] < 0x40;
}

bool CBCPPackage::isShortHeader() const
{
    return isValid() && (m_bytes[1] & 0x60) == 0;
}

std::int32_t CBCPPackage::getProtocolId() const
{
    return isValid() ? m_bytes[1] & 0x1F : -1;
}

std::int32_t CBCPPackage::getValue23() const
{
    return isValid() ? valueAt(2) : -1;
}

std::int32_t CBCPPackage::getValue45() const
{
    // A valid long header may be cut short, so bytes 4 to 7 need their own size test.
    return isValid() && m_bytes.size() >= kLongHeader ? valueAt(4) : -1;
}

std::int32_t CBCPPackage::getValue67() const
{
    return isValid() && m_bytes.size() >= kLongHeader ? valueAt(6) : -1;
}

std::uint8_t CBCPPackage::getPayloadByte(std::int32_t index) const
{
    if (!isValid() || index < 0) return 0;
    const std::size_t at = static_cast<std::size_t>(index) + (isShortHeader() ? kShortHeader : kLongHeader);
    return at < m_bytes.size() ? m_bytes[at] : 0;
}

// Neither byte is masked: a second byte of 0x80 adds 128.
std::int32_t CBCPPackage::valueAt(std::size_t first) const
{
    // Bytes 0x01 0x02 give 130. The result is never negative, which keeps -1 free as the failure
    // value.
    return m_bytes[first] * 128 + m_bytes[first + 1];
}

}  // namespace BCPI
