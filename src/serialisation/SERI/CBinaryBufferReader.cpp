#include "serialisation/SERI/CBinaryBufferReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

CBinaryBufferReader::CBinaryBufferReader() = default;

CBinaryBufferReader::CBinaryBufferReader(const void* block, std::int32_t size)
{
    setBuffer(block, size);
}

void CBinaryBufferReader::setBuffer(const void* block, std::int32_t size)
{
    QEL_ASSERT(block != nullptr);
    QEL_ASSERT(size >= 0);
    m_start = static_cast<const unsigned char*>(block);
    m_size = size;
    m_pos = 0;
    m_good = size > 0;
}

int CBinaryBufferReader::getCurrentPos()
{
    return m_pos;
}

bool CBinaryBufferReader::hasMore()
{
    return m_start != nullptr && m_good;
}

bool CBinaryBufferReader::checkForRead(int n)
{
    if (!m_good) return false;
    m_good = static_cast<std::int64_t>(m_pos) + n <= m_size;
    // Reported once: later reads find the flag already clear.
    if (!m_good) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CBinaryBufferReader::checkForRead tried to read behind end!");
    }
    return m_good;
}

bool CBinaryBufferReader::take(int n, std::uint64_t& bits)
{
    if (!checkForRead(n)) return false;
    bits = 0;
    for (int i = 0; i < n; ++i) bits |= std::uint64_t(m_start[m_pos + i]) << (8 * i);
    m_pos += n;
    return true;
}

CBinaryBufferReader& CBinaryBufferReader::readUChar(unsigned char& value)
{
    std::uint64_t bits;
    if (take(1, bits)) value = static_cast<unsigned char>(bits);
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readChar(char& value)
{
    std::uint64_t bits;
    if (take(1, bits)) value = static_cast<char>(static_cast<unsigned char>(bits));
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readUShort(std::uint16_t& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = static_cast<std::uint16_t>(bits);
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readShort(std::int16_t& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readULong(std::uint32_t& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = static_cast<std::uint32_t>(bits);
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readLong(std::int32_t& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readFloat(float& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readDouble(double& value)
{
    std::uint64_t bits;
    if (take(8, bits)) value = std::bit_cast<double>(bits);
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readBool(bool& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = bits != 0;
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readString(std::string& value)
{
    value.clear();
    std::uint16_t length = 0;
    readUShort(length);
    if (length == 0) return *this;
    value.resize(length);
    const int count = readBytes(value.data(), length);
    value.resize(static_cast<std::size_t>(count));
    return *this;
}

CBinaryBufferReader& CBinaryBufferReader::readByteArray(BTI::CByteArray& value)
{
    std::uint16_t length = 0;
    readUShort(length);
    if (length == 0) return *this;
    value.resize(length);
    readRaw(value.getData(), length);
    return *this;
}

int CBinaryBufferReader::readBytes(void* buffer, int length)
{
    if (length <= 0) return 0;
    QEL_ASSERT(buffer != nullptr);
    if (m_start == nullptr || m_pos >= m_size) return 0;
    const int count = std::min(length, m_size - m_pos);
    std::memcpy(buffer, m_start + m_pos, static_cast<std::size_t>(count));
    m_pos += count;
    m_good = m_good && m_pos < m_size;
    return count;
}

int CBinaryBufferReader::readRaw(void* buffer, int length)
{
    return readBytes(buffer, length);
}

void CBinaryBufferReader::setCurrentPos(int pos)
{
    QEL_ASSERT(pos >= 0);
    if (pos >= m_size) {
        m_good = false;
        return;
    }
    m_good = true;
    m_pos = pos;
}

std::int32_t CBinaryBufferReader::getBytesLeft()
{
    return hasMore() ? m_size - m_pos : 0;
}

}  // namespace SERI
