/*
 * Appends to the text it is given and keeps what is there; a null from getSubModeText selects the
 * number.
 */
#include "messaging/MSBI/BusMessage.h"

#include "framework/UTIL/StringUtil.h"
#include "system/SYMI/RunModes.h"

namespace MSBI {

void appendSubMode(std::string& text, std::int32_t subMode)
{
    if (const char* name = SYMI::getSubModeText(subMode)) {
        text += name;
    } else {
        UTIL::appendNumber(text, subMode);
    }
}

}  // namespace MSBI
