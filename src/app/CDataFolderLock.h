// The lock that keeps one qel per data folder: a second qel on a folder that a running one
// holds is refused at its start. The lock is the kernel's lock on the file ".qel.lock" in the
// folder, so it ends with the process however that ends; the file keeps the process id of the
// last holder, which the refusal names.
#pragma once

#include <filesystem>
#include <string>

namespace MAIN {

class CDataFolderLock {
public:
    CDataFolderLock() = default;
    ~CDataFolderLock();
    CDataFolderLock(const CDataFolderLock&) = delete;
    CDataFolderLock& operator=(const CDataFolderLock&) = delete;

    static constexpr const char* fileName = ".qel.lock";

    // Takes the lock of the existing folder; false with the reason when another process holds
    // it or the lock file cannot be made.
    bool acquire(const std::filesystem::path& folder, std::string& error);
    // Lets it go (also done by the destructor).
    void release();

private:
    int m_fd = -1;
};

}  // namespace MAIN
