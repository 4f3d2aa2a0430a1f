/*
 * Serves reads and seeks from bytes in memory; after a short read, further reads give 0 until a
 * seek succeeds.
 */
#include "persistence/FSAI/CMemoryReader.h"

#include <algorithm>
#include <cstring>

namespace FSAI {

std::int32_t CMemoryReader::read(void* buffer, std::int32_t count)
{
    if (!m_good || buffer == nullptr || count <= 0) return 0;
    const std::size_t left = m_bytes.size() - m_position;
    const std::size_t n = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    // With 4 bytes left, reading 4 stays good; reading 6 returns 4 and clears m_good.
    if (n < static_cast<std::size_t>(count)) m_good = false;
    return static_cast<std::int32_t>(n);
}

bool CMemoryReader::seek(std::int32_t offset, std::int32_t origin)
{
    std::int64_t base;
    switch (origin) {
    case kFromStart: base = 0; break;
    case kFromCurrent: base = static_cast<std::int64_t>(m_position); break;
    case kFromEnd: base = static_cast<std::int64_t>(m_bytes.size()); break;
    default: base = -1; break;
    }
    const std::int64_t target = base + offset;
    // The base test catches an unknown origin, where -1 plus offset 5 would pass as 4. A failed
    // seek keeps the position.
    m_good = base >= 0 && target >= 0 && target <= static_cast<std::int64_t>(m_bytes.size());
    if (m_good) m_position = static_cast<std::size_t>(target);
    return m_good;
}

}  // namespace FSAI
