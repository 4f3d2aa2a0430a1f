/*
 * Reads regular files through a C stream and reports positions as 32-bit offsets. The good flag
 * drives the control: a successful open sets it, a short read clears it and a successful seek sets
 * it again. toWhence and tellFile are shared with the file writer.
 */
#include "persistence/FSAWin32/CFileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "persistence/FSAWin32/TraceChannel.h"

namespace FSAWin32 {

int toWhence(std::int32_t origin)
{
    switch (origin) {
    case FSAI::kFromStart: return SEEK_SET;
    case FSAI::kFromCurrent: return SEEK_CUR;
    case FSAI::kFromEnd: return SEEK_END;
    default: return -1;
    }
}

std::int32_t tellFile(std::FILE* file)
{
    const long position = std::ftell(file);
    // Offsets beyond 2147483647 do not fit the result and are reported as -1.
    if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(position);
}

CFileReader::CFileReader(const std::filesystem::path& file) : m_path(file)
{
    m_file = std::fopen(file.c_str(), "rb");
    if (m_file == nullptr) return;
    struct stat info {};
    // The open stream is examined, not the path, so the check concerns the very file that will be
    // read. A folder can be opened with "rb" on some systems and is turned away here.
    if (fstat(fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        return;
    }
    m_good = true;
}

CFileReader::~CFileReader()
{
    if (m_file != nullptr) std::fclose(m_file);
}

std::int32_t CFileReader::getPosition()
{
    const std::int32_t position = m_file ? tellFile(m_file) : -1;
    if (position < 0) m_good = false;
    return position;
}

std::int32_t CFileReader::read(void* buffer, std::int32_t count)
{
    if (!m_good || buffer == nullptr || count <= 0) return 0;
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(count), m_file);
    // A read that takes exactly the last bytes is not short: 10 bytes asked of a 10-byte file
    // leave the flag set, and the next read answers 0 and clears it.
    if (n < static_cast<std::size_t>(count)) {
        m_good = false;
        if (std::ferror(m_file) != 0) {
            // Saved at once, because tellFile in the trace below may change errno.
            const int error = errno;
            m_failed = true;
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "read error after byte ",
                      tellFile(m_file), ", ", std::strerror(error), ": ", m_path.string());
        }
    }
    return static_cast<std::int32_t>(n);
}

bool CFileReader::seek(std::int32_t offset, std::int32_t origin)
{
    const int whence = toWhence(origin);
    m_good = m_file != nullptr && whence >= 0 && std::fseek(m_file, offset, whence) == 0;
    return m_good;
}

}  // namespace FSAWin32
