/*
 * Checks a script path and splits it into device and file; a refused path leaves parts untouched.
 */
#include "commands/CMDI/CScriptPath.h"

#include "commands/CMDI/TraceChannel.h"
#include "persistence/FSAWin32/CPathResolver.h"

namespace CMDI {

bool CScriptPath::split(const std::string& path, CScriptPath& parts)
{
    const std::string location = path.substr(0, path.find('|'));
    if (const char* reason = FSAWin32::CPathResolver::refusalReason(location)) {
        QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Script path refused, it ",
                  reason, ": ", path);
        return false;
    }
    const std::size_t backslash = location.find('\\');
    if (backslash == std::string::npos) {
        parts.device = "V:";
        parts.file = path;
    } else {
        // location is the beginning of path, so the index fits both: "a\b.zip|c" gives "a\" and
        // "b.zip|c".
        parts.device = path.substr(0, backslash + 1);
        parts.file = path.substr(backslash + 1);
    }
    return true;
}

}  // namespace CMDI
