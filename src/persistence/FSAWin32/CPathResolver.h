// Turns a path from the packages or from outside into a file-system path below the data
// root. Backslashes become "/", a leading "V:" names the data root, and a component whose
// exact spelling is missing is matched to an existing one ignoring case. Paths that could
// leave the root are refused with an Error trace: "..", absolute paths, other drives, and
// paths that a symbolic link below the root leads elsewhere.
#pragma once

#include <filesystem>
#include <string>

namespace FSAWin32 {

class CPathResolver {
public:
    // The root should be absolute; it is used as given.
    explicit CPathResolver(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path& getRoot() const { return m_root; }

    // The path below the root for a file or folder, or false (traced) when the path is
    // refused or names the root itself.
    bool resolve(const std::string& path, std::filesystem::path& resolved) const;

    // Why resolve would refuse the path ("leaves the data root" ...), or null when it would
    // not; nothing is traced. For callers that check paths from outside before they use them.
    static const char* refusalReason(const std::string& path);

private:
    std::filesystem::path m_root;
};

}  // namespace FSAWin32
