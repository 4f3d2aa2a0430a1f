/*
 * Writes files in two ways. With create set, the bytes go to a temporary file beside the target,
 * and close commits it by flushing, syncing and renaming; otherwise the existing file is changed
 * in place. A non-empty m_temporary tells close which way applies. Temporary files are registered
 * with CStoresInFlight from their creation until commit has renamed or removed them, so the end of
 * the process can settle them. Their names carry the process id, by which a later process
 * recognises leftovers.
 */
#include "persistence/FSAWin32/CFileWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "persistence/FSAI/CStoresInFlight.h"
#include "persistence/FSAWin32/CFileReader.h"
#include "persistence/FSAWin32/TraceChannel.h"

namespace fs = std::filesystem;

namespace FSAWin32 {

namespace {

// A temporary name beside the file, unique within the process and between processes.
fs::path temporaryBeside(const fs::path& file)
{
    static std::atomic<std::uint32_t> serial{0};
    // For "save.dat" in process 12 the first name is ".save.dat.12.0.tmp". Staying in the same
    // folder lets rename replace the target without crossing file systems.
    const std::string name = "." + file.filename().string() + "." + std::to_string(::getpid()) + "." +
                             std::to_string(serial.fetch_add(1)) + ".tmp";
    return file.parent_path() / name;
}

// Taken when the library is loaded, before any writer of this process can run: this
// process's own temporary files are all younger.
const fs::file_time_type processStart = fs::file_time_type::clock::now();

}  // namespace

bool CFileWriter::isTemporaryName(const std::string& name)
{
    return name.size() > 5 && name[0] == '.' && name.ends_with(".tmp");
}

bool CFileWriter::isStaleTemporary(const fs::path& file)
{
    // ".<name>.<pid>.<serial>.tmp"
    const std::string name = file.filename().string();
    if (!isTemporaryName(name)) return false;
    // ".save.dat.12.0.tmp" becomes ".save.dat.12.0", and searching from the right gives serial "0"
    // and pid "12", however many dots the file name holds.
    const std::string stem = name.substr(0, name.size() - 4);
    const std::size_t serialDot = stem.rfind('.');
    if (serialDot == std::string::npos || serialDot == 0) return false;
    const std::size_t pidDot = stem.rfind('.', serialDot - 1);
    if (pidDot == std::string::npos || pidDot == 0) return false;
    const std::string pidText = stem.substr(pidDot + 1, serialDot - pidDot - 1);
    const std::string serialText = stem.substr(serialDot + 1);
    const auto digits = [](const std::string& text) {
        // At most ten digits keep std::stoull from overflowing and throwing.
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(pidText) || !digits(serialText)) return false;
    const unsigned long long pid = std::stoull(pidText);
    // kill treats zero and negative ids as process groups, so only positive pid values may reach
    // it.
    if (pid == 0 || pid > 0x7FFFFFFF) return false;
    // Signal 0 delivers nothing and just tests for the process. Only ESRCH proves it gone; EPERM
    // means it exists under another user, and its file must stay.
    if (static_cast<pid_t>(pid) != ::getpid()) return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    std::error_code ec;
    // A file with this process's own id may come from an earlier process that had the same number;
    // only its age tells them apart.
    const fs::file_time_type written = fs::last_write_time(file, ec);
    return !ec && written < processStart;
}

CFileWriter::CFileWriter(const fs::path& file, bool create) : m_file(file)
{
    if (create) {
        openTemporary();
    } else {
        openForUpdate();
    }
    m_good = m_stream != nullptr;
}

void CFileWriter::openTemporary()
{
    struct stat target {};
    const bool existing = ::stat(m_file.c_str(), &target) == 0;
    // The final rename would put a regular file in place of a device or other special file, so
    // such a target is refused.
    if (existing && !S_ISREG(target.st_mode)) return;
    const fs::path temporary = temporaryBeside(m_file);
    int fd = -1;
    // Listed as a store in flight, so that the end of the process never leaves it behind.
    m_inFlight = FSAI::CStoresInFlight::begin(temporary.string(), [&] {
        // O_EXCL makes the open fail on an existing name instead of writing into another file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    if (m_inFlight == 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    // The new file takes over the permission bits of the one it replaces, which the rename would
    // otherwise lose.
    if (existing) (void)::fchmod(fd, target.st_mode & 07777);
    m_stream = ::fdopen(fd, "wb");
    if (m_stream == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        FSAI::CStoresInFlight::finish(m_inFlight);
        m_inFlight = 0;
        return;
    }
    // Set only once the stream is open, as close takes a non-empty name to mean there is something
    // to commit.
    m_temporary = temporary;
}

void CFileWriter::openForUpdate()
{
    // "r+b" keeps the existing contents and fails on a missing file.
    m_stream = std::fopen(m_file.c_str(), "r+b");
    // "x": create only a missing file, never empty one that failed to open for update.
    if (m_stream == nullptr && errno == ENOENT) m_stream = std::fopen(m_file.c_str(), "wbx");
    if (m_stream == nullptr) return;
    struct stat info {};
    if (fstat(fileno(m_stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
}

CFileWriter::~CFileWriter()
{
    // Deleting a good writer without close also puts its file in place; a caller with incomplete
    // contents has to call discard first.
    close();
}

bool CFileWriter::close()
{
    if (m_stream == nullptr) return false;
    // fclose writes out buffered bytes and can fail itself, so an update succeeds only if both it
    // and the earlier operations did.
    const bool ok = m_temporary.empty() ? std::fclose(m_stream) == 0 && m_good : commit();
    m_stream = nullptr;
    m_good = false;
    return ok;
}

bool CFileWriter::commit()
{
    // A store that comes to its end after the process began to end is abandoned whole.
    const bool going = m_good && FSAI::CStoresInFlight::startCommit(m_inFlight);
    // The data is synced before the rename, so that the target's name does not come to stand for
    // contents not yet on the disk.
    bool ok = going && std::fflush(m_stream) == 0 && ::fsync(fileno(m_stream)) == 0;
    // fclose stands first in the condition so that the stream is closed even after a failure.
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    const bool stored = ok && std::rename(m_temporary.c_str(), m_file.c_str()) == 0;
    // Kept for the trace, since unlink and finish may change errno.
    const int error = errno;
    if (!stored) ::unlink(m_temporary.c_str());
    // Comes after the rename or removal because endAll stops waiting once the entry is gone.
    FSAI::CStoresInFlight::finish(m_inFlight);
    m_inFlight = 0;
    if (stored) return true;
    // A discarded store, or one refused because the process is ending, is no error and is not
    // traced.
    if (m_discarded || (m_good && !going)) return false;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "file not stored, ",
              ok ? std::strerror(error) : "a write failed", ": ", m_file.string());
    return false;
}

std::int32_t CFileWriter::getPosition()
{
    const std::int32_t position = m_stream ? tellFile(m_stream) : -1;
    if (position < 0) m_good = false;
    return position;
}

bool CFileWriter::seek(std::int32_t offset, std::int32_t origin)
{
    const int whence = toWhence(origin);
    const bool ok = m_good && whence >= 0 && std::fseek(m_stream, offset, whence) == 0;
    // A failed seek stops later writes too, which would otherwise land at the wrong offset.
    if (!ok) m_good = false;
    return ok;
}

void CFileWriter::discard()
{
    // With the flag clear, commit skips startCommit and removes the temporary file. Bytes already
    // written by an update in place are not taken back.
    m_good = false;
    m_discarded = true;
}

std::int32_t CFileWriter::write(const void* data, std::int32_t count)
{
    if (!m_good || data == nullptr || count <= 0) return 0;
    const std::size_t n = std::fwrite(data, 1, static_cast<std::size_t>(count), m_stream);
    if (n < static_cast<std::size_t>(count)) m_good = false;
    return static_cast<std::int32_t>(n);
}

}  // namespace FSAWin32
