/*
 * Parses characters, decimal numbers, quoted strings and Base64 byte arrays out of a memory block
 * by moving one cursor, m_pos, over it. setBuffer must supply the block first, and the block must
 * stay alive while reads go on, since only its address is kept. The integer reads share
 * readInteger and the floating-point ones readReal; both move the cursor only after a successful
 * parse. Strings and byte arrays go through CUtilities, which is handed this same reader.
 */
#include "serialisation/SERI/CStringBufferReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/TextChars.h"

namespace SERI {

namespace {

// Skips white space and one sign; answers where the digits start.
const char* skipReaderSign(const char* p, const char* end, bool& negative)
{
    while (p < end && isBlank(*p)) ++p;
    // std::from_chars accepts neither leading white space nor a plus sign, so both are consumed
    // here; a minus is only noted for the caller to apply.
    negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    return p;
}

}  // namespace

CStringBufferReader::CStringBufferReader() = default;

CStringBufferReader::CStringBufferReader(const char* block, std::int32_t size)
{
    setBuffer(block, size);
}

void CStringBufferReader::setBuffer(const char* block, std::int32_t size)
{
    QEL_ASSERT(block != nullptr);
    m_start = block;
    // A negative size becomes 0, so hasMore is false at once.
    m_size = std::max<std::int32_t>(size, 0);
    m_pos = 0;
}

int CStringBufferReader::getCurrentPos()
{
    return m_pos;
}

bool CStringBufferReader::hasMore()
{
    return m_start != nullptr && m_pos < m_size;
}

CStringBufferReader& CStringBufferReader::readUChar(unsigned char& value)
{
    value = (m_start != nullptr && m_pos < m_size) ? static_cast<unsigned char>(m_start[m_pos]) : 0;
    // The position moves on even at the end and can exceed m_size; hasMore tests with less-than,
    // so it still reports nothing left.
    ++m_pos;
    return *this;
}

CStringBufferReader& CStringBufferReader::readChar(char& value)
{
    unsigned char c = 0;
    readUChar(c);
    value = static_cast<char>(c);
    return *this;
}

template <class T>
CStringBufferReader& CStringBufferReader::readInteger(T& value)
{
    if (!hasMore()) return *this;
    const char* end = m_start + m_size;
    bool negative = false;
    const char* p = skipReaderSign(m_start + m_pos, end, negative);
    // Digits are parsed unsigned in 64 bits and checked against the range of T afterwards. For a
    // signed 16-bit T, "-32768" has magnitude 32768, which equals the negative limit and is taken,
    // while "32768" exceeds 32767 and is refused.
    std::uint64_t magnitude = 0;
    auto [next, ec] = std::from_chars(p, end, magnitude, 10);
    if (ec != std::errc()) return *this;

    if constexpr (std::numeric_limits<T>::is_signed) {
        const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<T>::max()) + 1
                                             : std::uint64_t(std::numeric_limits<T>::max());
        if (magnitude > limit) return *this;
        value = negative ? static_cast<T>(-static_cast<std::int64_t>(magnitude))
                         : static_cast<T>(magnitude);
    } else {
        // As in C, a minus sign negates in the unsigned type.
        if (magnitude > std::numeric_limits<T>::max()) return *this;
        // With a 16-bit T the text "-1" has magnitude 1 and is stored as 65535.
        value = negative ? static_cast<T>(-static_cast<T>(magnitude)) : static_cast<T>(magnitude);
    }
    // Only the digits are consumed; a blank after them stays for the next number read to skip.
    m_pos = static_cast<std::int32_t>(next - m_start);
    return *this;
}

template <class T>
CStringBufferReader& CStringBufferReader::readReal(T& value)
{
    if (!hasMore()) return *this;
    const char* end = m_start + m_size;
    bool negative = false;
    const char* p = skipReaderSign(m_start + m_pos, end, negative);
    // A second sign is not a number.
    if (p < end && (*p == '+' || *p == '-')) return *this;
    T parsed{};
    auto [next, ec] = std::from_chars(p, end, parsed, std::chars_format::general);
    if (ec != std::errc()) return *this;
    value = negative ? -parsed : parsed;
    m_pos = static_cast<std::int32_t>(next - m_start);
    return *this;
}

CStringBufferReader& CStringBufferReader::readUShort(std::uint16_t& value)
{
    return readInteger(value);
}

CStringBufferReader& CStringBufferReader::readULong(std::uint32_t& value)
{
    return readInteger(value);
}

CStringBufferReader& CStringBufferReader::readShort(std::int16_t& value)
{
    return readInteger(value);
}

CStringBufferReader& CStringBufferReader::readLong(std::int32_t& value)
{
    return readInteger(value);
}

CStringBufferReader& CStringBufferReader::readFloat(float& value)
{
    return readReal(value);
}

CStringBufferReader& CStringBufferReader::readDouble(double& value)
{
    return readReal(value);
}

CStringBufferReader& CStringBufferReader::readBool(bool& value)
{
    std::int32_t raw = value ? 1 : 0;
    // A successful parse consumes at least one digit, so an unchanged position means that no
    // number was there.
    const std::int32_t before = m_pos;
    readInteger(raw);
    if (m_pos != before) value = raw != 0;
    return *this;
}

CStringBufferReader& CStringBufferReader::readString(std::string& value)
{
    value.clear();
    CUtilities::readQuotedString(value, *this);
    return *this;
}

CStringBufferReader& CStringBufferReader::readByteArray(BTI::CByteArray& value)
{
    std::string text;
    readString(text);
    CUtilities::fromBase64(text, value);
    return *this;
}

int CStringBufferReader::readBytes(void* buffer, int length)
{
    QEL_ASSERT(buffer != nullptr);
    if (length <= 0 || !hasMore()) return 0;
    // hasMore has made the difference positive. With size 10, position 7 and length 8, three bytes
    // are copied and 3 is returned.
    const int count = std::min(length, m_size - m_pos);
    std::memcpy(buffer, m_start + m_pos, static_cast<std::size_t>(count));
    m_pos += count;
    return count;
}

int CStringBufferReader::readRaw(void* buffer, int length)
{
    return readBytes(buffer, length);
}

void CStringBufferReader::setCurrentPos(int pos)
{
    // A position outside 0 to m_size - 1 is ignored and the old one stays.
    if (pos >= 0 && pos < m_size) m_pos = pos;
}

std::int32_t CStringBufferReader::getBytesLeft()
{
    return hasMore() ? m_size - m_pos : 0;
}

}  // namespace SERI
