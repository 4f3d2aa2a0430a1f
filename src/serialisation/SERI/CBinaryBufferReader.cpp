/*
 * Walks a position through a memory block that it neither copies nor frees, so the block must
 * outlive the reader. Typed reads arrive through take, which delivers all the requested bytes or
 * none, while readBytes and readRaw deliver as many as remain. Both paths share the position and
 * the m_good flag.
 */
#include "serialisation/SERI/CBinaryBufferReader.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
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
    // An empty block starts with the flag clear, so hasMore is false at once.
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
    // The sum is made in 64 bits so that a large n cannot overflow it.
    m_good = static_cast<std::int64_t>(m_pos) + n <= m_size;
    // Reported once: later reads find the flag already clear.
    if (!m_good) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CBinaryBufferReader::checkForRead tried to read behind end!");
    }
    return m_good;
}

const unsigned char* CBinaryBufferReader::take(int n)
{
    if (!checkForRead(n)) return nullptr;
    const unsigned char* bytes = m_start + m_pos;
    m_pos += n;
    return bytes;
}

int CBinaryBufferReader::readBytes(void* buffer, int length)
{
    if (length <= 0) return 0;
    QEL_ASSERT(buffer != nullptr);
    if (m_start == nullptr || m_pos >= m_size) return 0;
    const int count = std::min(length, m_size - m_pos);
    std::memcpy(buffer, m_start + m_pos, static_cast<std::size_t>(count));
    m_pos += count;
    // Reaching the end here clears the flag at once, whereas take leaves it set until a later read
    // asks for too much.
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
    // A position at or past the end clears the flag and leaves m_pos where it was; a position
    // inside the block sets the flag again, even after a failed read.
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
