/*
 * Chooses the per-user data folder and fills it from the shipped one by walking the shipped tree
 * and copying what the target lacks.
 */
#include "framework/MAIN/CDataFolder.h"

#include <cstdlib>
#include <system_error>

namespace MAIN {

namespace fs = std::filesystem;

fs::path CDataFolder::defaultCopy()
{
    // A variable that is set but empty counts as unset, here and for HOME; without either, the
    // folder lies under the system's temporary directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "qel" / "data";
    const char* home = std::getenv("HOME");
    const fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / "qel" / "data";
}

bool CDataFolder::prepareCopy(const fs::path& shipped, const fs::path& copy, std::string& error)
{
    std::error_code ec;
    fs::create_directories(copy, ec);
    if (ec || !fs::is_directory(copy)) {
        error = "cannot make the data folder " + copy.string() + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(shipped, ec)) return true;
    fs::recursive_directory_iterator entry(shipped, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && entry != fs::recursive_directory_iterator(); entry.increment(ec)) {
        // Shipped /a with entry /a/x/y.txt and copy /c gives /c/x/y.txt.
        const fs::path target = copy / fs::relative(entry->path(), shipped, ec);
        if (ec) break;
        if (entry->is_directory(ec)) {
            fs::create_directories(target, ec);
        } else if (entry->is_regular_file(ec) && !fs::exists(target, ec)) {
            fs::copy_file(entry->path(), target, fs::copy_options::skip_existing, ec);
        }
        // Leave before the loop's increment, which would overwrite ec and lose the error.
        if (ec) break;
    }
    if (ec) {
        error = "cannot copy the shipped data to " + copy.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace MAIN
