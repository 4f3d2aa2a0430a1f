/*
 * Parses comma-separated mode names into numbers and tests modes against them. Run modes and sub
 * modes share one parser and one test, and differ only in the lookup function and the word used in
 * the error line. Until a list is set, a filter matches nothing.
 */
#include "system/SYMI/CRunModeFilter.h"

#include <algorithm>
#include <string>

#include "framework/UTIL/StringUtil.h"
#include "system/SYMI/RunModes.h"
#include "system/SYMI/TraceChannel.h"

namespace SYMI {

namespace {

// What one list parse needs: the lookup of its table and the words of its error line.
struct CModeList {
    std::int32_t (*lookup)(std::string_view);
    const char* kind;
};

std::int32_t lookupRunMode(std::string_view name) { return getRunModeId(name); }
std::int32_t lookupSubMode(std::string_view name) { return getSubModeId(name, true); }

bool parseModes(std::string_view names, const CModeList& list, bool& all,
                std::vector<std::int32_t>& modes)
{
    modes.clear();
    // The star counts only as the whole text; inside a list it is looked up like a name.
    if (names.empty() || names == "*") {
        all = true;
        return true;
    }
    all = false;
    for (std::size_t start = 0;;) {
        const std::size_t comma = names.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the text. "Sewing,
        // Service" gives "Sewing" from 0 to the comma at 6, then " Service" from 7, whose blank is
        // trimmed.
        std::string piece(names.substr(start, comma == std::string_view::npos ? comma : comma - start));
        UTIL::trim(piece);
        const std::int32_t mode = list.lookup(piece);
        if (mode != invalidMode)
            modes.push_back(mode);
        else
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, list.kind, ": ",
                      piece, " is not a valid ", list.kind, "!");
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Unknown names do not fail a list that has a valid one; with none valid, the filter matches
    // no mode.
    return !modes.empty();
}

bool contains(const std::vector<std::int32_t>& modes, bool all, std::int32_t mode)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end() || all;
}

}  // namespace

bool CRunModeFilter::setRunModes(std::string_view names)
{
    return parseModes(names, {&lookupRunMode, "RunMode"}, m_allRunModes, m_runModes);
}

bool CRunModeFilter::setSubModes(std::string_view names)
{
    return parseModes(names, {&lookupSubMode, "SubMode"}, m_allSubModes, m_subModes);
}

bool CRunModeFilter::containsRunMode(std::int32_t runMode) const
{
    return contains(m_runModes, m_allRunModes, runMode);
}

bool CRunModeFilter::containsSubMode(std::int32_t subMode) const
{
    return contains(m_subModes, m_allSubModes, subMode);
}

}  // namespace SYMI
