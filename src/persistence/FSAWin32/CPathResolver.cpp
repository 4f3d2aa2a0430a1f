#include "persistence/FSAWin32/CPathResolver.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/TraceChannel.h"

namespace fs = std::filesystem;

namespace FSAWin32 {

namespace {

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr const char* kOutsideRoot = "leaves the data root";

// The components of a slash path below the root, or a reason why it is refused. A path that
// is absolute, names another drive or goes up past the root has one reason: it leaves it.
const char* splitBelowRoot(std::string path, std::vector<std::string>& components)
{
    if (path.find('\0') != std::string::npos) return "contains a NUL character";
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        if (path[0] != 'V' && path[0] != 'v') return kOutsideRoot;
        path.erase(0, 2);
        path.erase(0, path.find_first_not_of('/'));
    } else if (!path.empty() && path[0] == '/') {
        return kOutsideRoot;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") return kOutsideRoot;
        if (!part.empty() && part != ".") components.push_back(part);
        start = end + 1;
    }
    if (components.empty()) return "names no file";
    return nullptr;
}

// The existing entry of folder whose name equals name ignoring case; the first in byte
// order when several do. Empty when none does.
std::string findIgnoringCase(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (UTIL::equalsIgnoreCase(candidate.c_str(), name.c_str()) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found;
}

// Whether path lies below folder (both absolute and without links).
bool isBelow(const fs::path& path, const fs::path& folder)
{
    auto at = path.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++at) {
        if (part->empty() && std::next(part) == folder.end()) break;  // a trailing separator
        if (at == path.end() || *at != *part) return false;
    }
    return at != path.end();
}

}  // namespace

const char* CPathResolver::refusalReason(const std::string& path)
{
    std::vector<std::string> components;
    return splitBelowRoot(FSAI::IAbstractFactory::toForwardSlashes(path), components);
}

bool CPathResolver::resolve(const std::string& path, fs::path& resolved) const
{
    std::vector<std::string> components;
    if (const char* reason = splitBelowRoot(FSAI::IAbstractFactory::toForwardSlashes(path), components)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "path refused, it ",
                  reason, ": ", path);
        return false;
    }
    resolved = m_root;
    bool matching = true;  // whether the path so far exists, so that case matching applies
    for (const std::string& part : components) {
        fs::path exact = resolved / part;
        std::error_code ec;
        if (matching && !fs::exists(fs::symlink_status(exact, ec))) {
            const std::string other = findIgnoringCase(resolved, part);
            if (other.empty()) {
                matching = false;
            } else {
                exact = resolved / other;
            }
        }
        resolved = std::move(exact);
    }
    // A link inside the root may point anywhere: the place the path really reaches must
    // lie below the root as well.
    std::error_code ec;
    const fs::path reached = fs::weakly_canonical(resolved, ec);
    if (ec || !isBelow(reached, fs::weakly_canonical(m_root, ec)) || ec) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "path refused, it leads out of the data root through a link: ", path);
        return false;
    }
    return true;
}

}  // namespace FSAWin32
