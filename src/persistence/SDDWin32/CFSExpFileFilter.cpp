/*
 * Admits a file by comparing the last four characters of its name.
 */
#include "persistence/SDDWin32/CFSExpFileFilter.h"

#include "framework/UTIL/StringUtil.h"

namespace SDDWin32 {

IFileFilter::~IFileFilter() = default;

bool CFSExpFileFilter::admits(const std::string& fileName) const
{
    // Needs a character before the extension: "a.exp" (5) passes, ".exp" (4) does not.
    if (fileName.size() < 5) return false;
    const std::string extension = fileName.substr(fileName.size() - 4);
    return UTIL::equalsIgnoreCase(extension.c_str(), ".exp") || UTIL::equalsIgnoreCase(extension.c_str(), ".dst");
}

}  // namespace SDDWin32
