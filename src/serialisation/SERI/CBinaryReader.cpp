#include "serialisation/SERI/CBinaryReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/BTI/CByteArray.h"

namespace SERI {

CBinaryReader::CBinaryReader(const MMU::CRcPtr<FSAI::IReader>& file)
    : m_window(new unsigned char[kWindowSize]), m_file(file)
{
    if (m_file.isNull() || !m_file->isGood()) return;
    if (!m_file->seek(0, FSAI::kFromEnd)) return;
    m_fileSize = m_file->getPosition();
    if (m_fileSize < 0 || !m_file->seek(0, FSAI::kFromStart)) return;
    m_good = true;
    setCurrentPos(0);
}

CBinaryReader::~CBinaryReader() = default;

int CBinaryReader::getCurrentPos()
{
    return filePosition();
}

bool CBinaryReader::hasMore()
{
    return m_good;
}

void CBinaryReader::setCurrentPos(int pos)
{
    if (!m_good) return;
    if (pos < 0 || pos >= m_fileSize) {
        m_good = false;
        return;
    }
    const std::int32_t wanted = std::min(m_fileSize - pos, kWindowSize);
    m_windowOffset = pos;
    m_windowPos = 0;
    m_windowLength = 0;
    if (!m_file->seek(pos, FSAI::kFromStart)) {
        m_good = false;
        return;
    }
    m_windowLength = std::max(0, m_file->read(m_window.get(), wanted));
    // The file shrank or failed under us: what was read stays readable, then input ends.
    if (m_windowLength < wanted) m_good = false;
}

bool CBinaryReader::makeAvailable(int n)
{
    if (!m_good) return false;
    m_good = static_cast<std::int64_t>(filePosition()) + n <= m_fileSize;
    if (!m_good || n > kWindowSize) return false;
    if (filePosition() + n > windowEnd()) setCurrentPos(filePosition());
    return filePosition() + n <= windowEnd();
}

bool CBinaryReader::take(int n, std::uint64_t& bits)
{
    if (!makeAvailable(n)) return false;
    bits = 0;
    for (int i = 0; i < n; ++i) bits |= std::uint64_t(m_window[m_windowPos + i]) << (8 * i);
    m_windowPos += n;
    return true;
}

CBinaryReader& CBinaryReader::readUChar(unsigned char& value)
{
    std::uint64_t bits;
    if (take(1, bits)) value = static_cast<unsigned char>(bits);
    return *this;
}

CBinaryReader& CBinaryReader::readChar(char& value)
{
    std::uint64_t bits;
    if (take(1, bits)) value = static_cast<char>(static_cast<unsigned char>(bits));
    return *this;
}

CBinaryReader& CBinaryReader::readUShort(std::uint16_t& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = static_cast<std::uint16_t>(bits);
    return *this;
}

CBinaryReader& CBinaryReader::readShort(std::int16_t& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    return *this;
}

CBinaryReader& CBinaryReader::readULong(std::uint32_t& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = static_cast<std::uint32_t>(bits);
    return *this;
}

CBinaryReader& CBinaryReader::readLong(std::int32_t& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryReader& CBinaryReader::readFloat(float& value)
{
    std::uint64_t bits;
    if (take(4, bits)) value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryReader& CBinaryReader::readDouble(double& value)
{
    std::uint64_t bits;
    if (take(8, bits)) value = std::bit_cast<double>(bits);
    return *this;
}

CBinaryReader& CBinaryReader::readBool(bool& value)
{
    std::uint64_t bits;
    if (take(2, bits)) value = bits != 0;
    return *this;
}

CBinaryReader& CBinaryReader::readString(std::string& value)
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

CBinaryReader& CBinaryReader::readByteArray(BTI::CByteArray& value)
{
    std::uint16_t length = 0;
    readUShort(length);
    if (length == 0) return *this;
    value.resize(length);
    readRaw(value.getData(), length);
    return *this;
}

int CBinaryReader::readBytes(void* buffer, int length)
{
    return readRaw(buffer, length);
}

int CBinaryReader::readRaw(void* buffer, int length)
{
    if (!m_good || length < 1) return 0;
    QEL_ASSERT(buffer != nullptr);
    if (!makeAvailable(length)) {
        const std::int32_t pos = filePosition();
        if (pos >= m_fileSize) {
            m_good = false;
            return 0;
        }
        length = std::min(length, m_fileSize - pos);
        if (pos + length > windowEnd()) {
            // Past the window: straight from the file, then the window follows.
            const bool seeked = m_file->seek(pos, FSAI::kFromStart);
            const std::int32_t count = seeked ? std::max(0, m_file->read(buffer, length)) : 0;
            m_windowOffset = pos + count;
            m_windowPos = 0;
            m_windowLength = 0;
            if (count < length) m_good = false;
            setCurrentPos(m_windowOffset);
            return count;
        }
    }
    std::memcpy(buffer, m_window.get() + m_windowPos, static_cast<std::size_t>(length));
    m_windowPos += length;
    return length;
}

std::int32_t CBinaryReader::getBytesLeft()
{
    return m_good ? m_fileSize - filePosition() : 0;
}

}  // namespace SERI
