/*
 * Serves reads from a file through one reused buffer; the current position is the window's offset
 * plus the offset inside it. Both take() and readRaw() go through makeAvailable(), which checks
 * the request against the file size and reloads through setCurrentPos() when the window runs out.
 * Once construction is over m_good is never set again, so a reader that has ended stays ended,
 * even after a seek back.
 */
#include "serialisation/SERI/CBinaryReader.h"

#include <algorithm>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "persistence/FSAI/IReader.h"

namespace SERI {

CBinaryReader::CBinaryReader(const MMU::CRcPtr<FSAI::IReader>& file)
    : m_window(new unsigned char[kWindowSize]), m_file(file)
{
    if (m_file.isNull() || !m_file->isGood()) return;
    if (!m_file->seek(0, FSAI::kFromEnd)) return;
    m_fileSize = m_file->getPosition();
    if (m_fileSize < 0 || !m_file->seek(0, FSAI::kFromStart)) return;
    // Set before the first load because setCurrentPos() does nothing while it is false; for an
    // empty file that call clears it again.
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
    // Asking for more than a window holds fails without ending reading; readRaw() relies on that
    // to go to the file directly.
    if (!m_good || n > kWindowSize) return false;
    // At position 8190 of a 10000-byte file, n = 4 runs to 8194, past the first window's end at
    // 8192, so the window reloads at 8190 and then ends at 10000.
    if (filePosition() + n > windowEnd()) setCurrentPos(filePosition());
    return filePosition() + n <= windowEnd();
}

const unsigned char* CBinaryReader::take(int n)
{
    if (!makeAvailable(n)) return nullptr;
    const unsigned char* bytes = m_window.get() + m_windowPos;
    m_windowPos += n;
    return bytes;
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
        // At position 90 of a 100-byte file a request for 20 has already cleared m_good, yet the
        // last 10 bytes are still delivered.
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
