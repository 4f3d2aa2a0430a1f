#include "messaging/MSBI/BusMessage.h"

#include <charconv>

#include "system/SYMI/RunModes.h"

namespace MSBI {

void appendNumber(std::string& text, std::int32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

void appendSubMode(std::string& text, std::int32_t subMode)
{
    if (const char* name = SYMI::getSubModeText(subMode)) {
        text += name;
    } else {
        appendNumber(text, subMode);
    }
}

}  // namespace MSBI
