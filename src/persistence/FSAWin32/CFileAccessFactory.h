// The file-access factory of this platform, rooted at the data folder that stands for
// drive "V:". Every path goes through CPathResolver, so paths from outside stay below
// the root. The factory makes the root the process's current folder while it lives. When
// it is made it removes the temporary files that stores cut short (a killed process) left
// anywhere below the root.
#pragma once

#include <filesystem>
#include <string>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CPathResolver.h"

namespace FSAWin32 {

class CFileAccessFactory : public FSAI::IAbstractFactory {
public:
    static constexpr const char* kBootloaderVersion = "Undefined Bootloader Version";

    // dataRoot: the data folder, made absolute.
    explicit CFileAccessFactory(const std::filesystem::path& dataRoot);
    // Gives the process back the current folder it had before.
    ~CFileAccessFactory() override;

    const std::filesystem::path& getDataRoot() const { return m_paths.getRoot(); }

    using IAbstractFactory::openReader;
    using IAbstractFactory::openWriter;
    // The mode is not looked at: every path is resolved below the data root.
    FSAI::IReader* openReader(std::int32_t mode, const std::string& path) override;
    FSAI::IWriter* openWriter(std::int32_t mode, const std::string& path, bool create) override;
    bool removeFile(const std::string& path) override;
    bool renameFile(const std::string& oldPath, const std::string& newPath) override;
    bool exists(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    // Regular files only, sorted by name ignoring case.
    MMU::CRcPtr<FSAI::IFileEnumerator> enumerate(const std::string& pattern) override;
    std::uint64_t getFreeBytes() override;
    std::uint64_t getTotalBytes() override;
    std::string getBootloaderVersion() override { return kBootloaderVersion; }

private:
    void removeStaleTemporaries();

    CPathResolver m_paths;
    std::filesystem::path m_previousFolder;
};

}  // namespace FSAWin32
