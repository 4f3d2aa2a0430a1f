/*
 * Picks, checks and fills the data folder. prepareCopy walks the shipped tree and decides for each
 * file by three CRC-32 values: the shipped file now, the file in the copy, and the value recorded
 * in the list when it was last copied. The list is read before the walk and written back after it,
 * and that record is what tells a changed shipped file from one the user edited.
 */
#include "app/CDataFolder.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

namespace MAIN {

namespace fs = std::filesystem;

namespace {

using CChecksums = std::map<std::string, std::uint32_t>;

// An unreadable file gives nullopt rather than 0, because 0 is a real checksum: an empty file has
// it.
std::optional<std::uint32_t> checksumOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Lines "<checksum in hex> <path below the copy>".
CChecksums readList(const fs::path& list)
{
    CChecksums checksums;
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos || blank + 1 >= line.size()) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(line.c_str(), &end, 16);
        // The hex number must end exactly at the first blank, otherwise the line is skipped. Later
        // blanks belong to the path: "1a2b maps/a b.oba" gives the key "maps/a b.oba".
        if (end != line.c_str() + blank) continue;
        checksums[line.substr(blank + 1)] = static_cast<std::uint32_t>(value);
    }
    return checksums;
}

bool writeList(const fs::path& list, const CChecksums& checksums)
{
    std::ostringstream text;
    for (const auto& [path, checksum] : checksums) text << std::hex << checksum << ' ' << path << '\n';
    std::ofstream out(list, std::ios::trunc);
    out << text.str();
    return static_cast<bool>(out);
}

}  // namespace

fs::path CDataFolder::defaultCopy()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "qel" / "data";
    const char* home = std::getenv("HOME");
    const fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / "qel" / "data";
}

bool CDataFolder::checkGiven(const fs::path& folder, const fs::path& shipped, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    const std::string name = folder.string();
    // The trailing "/." makes cp take the contents of the shipped folder, so they land directly in
    // a target that already exists instead of in a subfolder.
    const std::string fresh = "cp -r " + (shipped / ".").string() + " " + name;
    if (!fs::exists(status)) {
        error = "the data folder " + name + " does not exist; to start from the shipped data: " + fresh;
        return false;
    }
    if (!fs::is_directory(status)) {
        error = "the data folder " + name + " is not a folder; give --data a folder holding a copy of the shipped data (" +
                shipped.string() + ")";
        return false;
    }
    if (!fs::is_regular_file(folder / catalogueName, ec)) {
        error = "the data folder " + name + " has no " + catalogueName +
                ", so it holds no machine data; to start from the shipped data: " + fresh + " (or leave --data out to run on the per-user copy)";
        return false;
    }
    return true;
}

fs::path CDataFolder::shippedList(const fs::path& copy)
{
    fs::path list = copy;
    // Appends to the last name without a separator: "/x/data" gives "/x/data.shipped", which lies
    // beside the copy and not inside it.
    list += ".shipped";
    return list;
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
    const fs::path list = shippedList(copy);
    CChecksums copied = readList(list);
    fs::recursive_directory_iterator entry(shipped, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && entry != fs::recursive_directory_iterator(); entry.increment(ec)) {
        const fs::path relative = fs::relative(entry->path(), shipped, ec);
        if (ec) break;
        const fs::path target = copy / relative;
        if (entry->is_directory(ec)) {
            // The walk reaches a folder before its contents, so the parent exists by the time a
            // file is copied into it.
            fs::create_directories(target, ec);
            if (ec) break;
            continue;
        }
        if (!entry->is_regular_file(ec)) continue;
        const std::string key = relative.generic_string();
        const std::optional<std::uint32_t> fresh = checksumOf(entry->path());
        if (!fresh) continue;
        if (fs::exists(target, ec)) {
            // Say the list holds A and the shipped file is now B. A copy still at A is replaced
            // and recorded as B; a copy at C is kept and its record stays A, so it still counts as
            // changed on later runs. A copy that cannot be read matches no record and is kept too.
            const auto known = copied.find(key);
            if (known == copied.end()) {
                // A copy from before the list: known from now on when it is the shipped file.
                if (checksumOf(target) == fresh) copied[key] = *fresh;
                continue;
            }
            // Kept: a file that did not change, or one the user changed.
            if (known->second == *fresh || checksumOf(target) != known->second) continue;
        }
        // Reached for a target that is missing, even if the list names it, or for an untouched
        // copy of a shipped file that changed.
        fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
        copied[key] = *fresh;
    }
    if (ec) {
        error = "cannot copy the shipped data to " + copy.string() + ": " + ec.message();
        return false;
    }
    if (!writeList(list, copied)) {
        error = "cannot write " + list.string();
        return false;
    }
    return true;
}

}  // namespace MAIN
