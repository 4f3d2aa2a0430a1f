/*
 * Carries out file operations below one data root. Each path given by a caller is first resolved
 * by m_paths, and an operation whose path does not resolve fails without touching the file system.
 * Construction fixes the root, remembers the current folder, moves into the root and then clears
 * stale temporary files; destruction moves back. Errors are reported through results and not
 * thrown by the file system calls, which take error codes.
 */
#include "persistence/FSAWin32/CFileAccessFactory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAWin32/CFileReader.h"
#include "persistence/FSAWin32/CFileWriter.h"
#include "persistence/FSAWin32/TraceChannel.h"

namespace fs = std::filesystem;

namespace FSAWin32 {

namespace {

// Runs before the constructor changes the current folder: a relative root such as "data" would
// afterwards name a folder inside itself. If the path cannot be made canonical, the root is used
// as given.
fs::path absoluteRoot(const fs::path& root)
{
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(root, ec), ec);
    return ec ? root : absolute;
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    std::string la = a, lb = b;
    UTIL::toLower(la);
    UTIL::toLower(lb);
    // Names that differ only in case are ordered by their exact bytes, so the sorted order does
    // not depend on the order in which the folder lists them.
    return la != lb ? la < lb : a < b;
}

}  // namespace

CFileAccessFactory::CFileAccessFactory(const fs::path& dataRoot) : m_paths(absoluteRoot(dataRoot))
{
    std::error_code ec;
    // Has to be read before the change below. On failure it is empty, and the destructor then
    // leaves the current folder alone.
    m_previousFolder = fs::current_path(ec);
    fs::current_path(getDataRoot(), ec);
    if (ec) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "data folder cannot be made the current folder: ", getDataRoot().string());
    }
    removeStaleTemporaries();
}

void CFileAccessFactory::removeStaleTemporaries()
{
    std::error_code ec;
    std::uint32_t removed = 0;
    for (fs::recursive_directory_iterator it(getDataRoot(), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // symlink_status does not follow links, so a symbolic link is not taken for a regular file
        // and stays, whatever its name.
        if (!fs::is_regular_file(it->symlink_status(typeError)) || !CFileWriter::isStaleTemporary(it->path())) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed != 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "removed ", removed,
                  " temporary files left by stores that did not finish");
    }
}

CFileAccessFactory::~CFileAccessFactory()
{
    std::error_code ec;
    if (!m_previousFolder.empty()) fs::current_path(m_previousFolder, ec);
}

FSAI::IReader* CFileAccessFactory::openReader(std::int32_t, const std::string& path)
{
    fs::path file;
    // An unresolved path still yields an object, whose good flag is clear, so callers need to test
    // isGood as well as null.
    if (!m_paths.resolve(path, file)) return new CFileReader;
    return new CFileReader(file);
}

FSAI::IWriter* CFileAccessFactory::openWriter(std::int32_t, const std::string& path, bool create)
{
    fs::path file;
    if (!m_paths.resolve(path, file)) return new CFileWriter;
    return new CFileWriter(file, create);
}

bool CFileAccessFactory::removeFile(const std::string& path)
{
    fs::path file;
    return m_paths.resolve(path, file) && ::unlink(file.c_str()) == 0;
}

bool CFileAccessFactory::renameFile(const std::string& oldPath, const std::string& newPath)
{
    fs::path from, to;
    if (!m_paths.resolve(oldPath, from) || !m_paths.resolve(newPath, to)) return false;
    // rename replaces an existing file of the new name in one step.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CFileAccessFactory::exists(const std::string& path)
{
    fs::path file;
    std::error_code ec;
    return m_paths.resolve(path, file) && fs::exists(file, ec);
}

bool CFileAccessFactory::createFolder(const std::string& path)
{
    fs::path folder;
    if (!m_paths.resolve(path, folder)) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The answer comes from the state afterwards because create_directories reports false for a
    // folder that already exists. A regular file at that path gives false.
    return fs::is_directory(folder, ec);
}

MMU::CRcPtr<FSAI::IFileEnumerator> CFileAccessFactory::enumerate(const std::string& pattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(getDataRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        // Temporary files of stores under way are hidden even from the pattern "*".
        if (!CFileWriter::isTemporaryName(name) && FSAI::matchesPattern(pattern, name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    // The enumerator owns this snapshot of names, so files made or removed later do not change the
    // walk.
    return MMU::CRcPtr<FSAI::IFileEnumerator>(new FSAI::CNameListEnumerator(std::move(names)));
}

std::uint64_t CFileAccessFactory::getFreeBytes()
{
    std::error_code ec;
    const fs::space_info space = fs::space(getDataRoot(), ec);
    return ec ? 0 : space.available;
}

std::uint64_t CFileAccessFactory::getTotalBytes()
{
    std::error_code ec;
    const fs::space_info space = fs::space(getDataRoot(), ec);
    return ec ? 0 : space.capacity;
}

}  // namespace FSAWin32
