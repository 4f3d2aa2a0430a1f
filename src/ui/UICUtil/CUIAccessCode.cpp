/*
 * Reads an access code from the registry on every call, without a cache, so a changed setting
 * counts from the next call. The named getters only supply the value name and the default to read.
 */
#include "ui/UICUtil/CUIAccessCode.h"

#include <algorithm>
#include <optional>

#include "platform/Registry.h"
#include "ui/UICUtil/TraceChannel.h"

namespace UICUtil {

namespace {

// Decimal digits only: 16 pass, while 17, a blank or a sign fail.
bool isCode(const std::string& text)
{
    return !text.empty() && text.size() <= CUIAccessCode::kMaxDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CUIAccessCode::servicePin()
{
    return read("ServicePin", "739258");
}

std::string CUIAccessCode::shortServicePin()
{
    return read("ShortServicePin", "0473");
}

std::string CUIAccessCode::read(const char* name, const char* defaultCode)
{
    const std::optional<std::string> stored = host::currentUserRegistry().readString(kRegistryKey, name);
    if (!stored) return defaultCode;
    if (isCode(*stored)) return *stored;
    // The trace carries the setting's name but not its content.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIAccessCode: the setting ", name,
              " is not a code of 1 to 16 digits; the default is used");
    return defaultCode;
}

}  // namespace UICUtil
