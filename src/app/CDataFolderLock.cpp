#include "app/CDataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace MAIN {

namespace {

// The process id the file holds, as text; empty when it holds none.
std::string holderOf(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string holder = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
    holder = holder.substr(0, holder.find_first_not_of("0123456789"));
    return holder;
}

}  // namespace

CDataFolderLock::~CDataFolderLock()
{
    release();
}

bool CDataFolderLock::acquire(const std::filesystem::path& folder, std::string& error)
{
    release();
    const std::filesystem::path file = folder / fileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        const std::string holder = holderOf(fd);
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            error = "the data folder " + folder.string() + " is in use by another qel" +
                    (holder.empty() ? std::string() : " (process " + holder + ")") +
                    ": end that one first, or start this one with --data on another folder";
        } else {
            error = "cannot lock the data folder " + folder.string() + ": " + std::strerror(reason);
        }
        return false;
    }
    // The id only serves the refusal of a second qel; the lock holds without it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    m_fd = fd;
    return true;
}

void CDataFolderLock::release()
{
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the last descriptor lets the lock go
    m_fd = -1;
}

}  // namespace MAIN
