/*
 * Turns run-mode and sub-mode numbers into names and back, using two constant tables generated
 * from the lists in the header. Because every entry sits at the index equal to its number, a
 * number is looked up by a range-checked index, while a name is found by a linear search. The
 * names are string literals, so the returned pointers stay valid for the whole run.
 */
#include "system/SYMI/RunModes.h"

#include <cstddef>
#include <iterator>

#include "framework/UTIL/StringUtil.h"

namespace SYMI {

namespace {

struct CModeName {
    std::int32_t number;
    const char* name;
};

#define QEL_SYMI_MODE_NAME(number, name) {number, #name},
constexpr CModeName runModeNames[] = {QEL_SYMI_RUN_MODES(QEL_SYMI_MODE_NAME)};
constexpr CModeName subModeNames[] = {QEL_SYMI_SUB_MODES(QEL_SYMI_MODE_NAME)};
#undef QEL_SYMI_MODE_NAME

// The tables are indexed by number: each entry must carry its own position.
template <std::size_t N>
constexpr bool numberedByPosition(const CModeName (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].number != static_cast<std::int32_t>(i)) return false;
    return true;
}
// A gap or a swapped pair in the header's lists stops the build here; otherwise textOf would
// return the name of a different mode.
static_assert(numberedByPosition(runModeNames) && std::size(runModeNames) == runModeCount);
static_assert(numberedByPosition(subModeNames) && std::size(subModeNames) == subModeCount);

template <std::size_t N>
const char* textOf(const CModeName (&table)[N], std::int32_t number)
{
    return number >= 0 && number < static_cast<std::int32_t>(N) ? table[number].name : nullptr;
}

template <std::size_t N>
std::int32_t idOf(const CModeName (&table)[N], std::size_t searched, std::string_view name)
{
    for (std::size_t i = 0; i < searched && i < N; ++i)
        if (name == table[i].name) return table[i].number;
    return invalidMode;
}

void appendName(std::string& text, const char* name, std::int32_t number)
{
    if (name) {
        text += name;
        return;
    }
    UTIL::appendNumber(text, number);
}

}  // namespace

const char* getRunModeText(std::int32_t runMode) { return textOf(runModeNames, runMode); }

const char* getSubModeText(std::int32_t subMode) { return textOf(subModeNames, subMode); }

std::int32_t getRunModeId(std::string_view name) { return idOf(runModeNames, runModeCount, name); }

std::int32_t getSubModeId(std::string_view name, bool acceptEndMark)
{
    // LAST_SUBMODE is 170, the end mark's own index, so searching that many entries covers 0 to
    // 169 and leaves the mark out.
    return idOf(subModeNames, acceptEndMark ? subModeCount : LAST_SUBMODE, name);
}

std::string getRunModeName(std::int32_t runMode, std::int32_t subMode)
{
    // For example, (1, 0) gives "Embroidery", (1, 132) gives "Embroidery::UserEmbroidery" and (12,
    // 1) gives "12::Idle".
    std::string text;
    appendName(text, getRunModeText(runMode), runMode);
    if (subMode != Default) {
        text += "::";
        appendName(text, getSubModeText(subMode), subMode);
    }
    return text;
}

}  // namespace SYMI
