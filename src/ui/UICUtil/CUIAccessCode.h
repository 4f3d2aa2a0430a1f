// The access codes of the installation (the service PINs that guard service functions): a
// setting in the registry of the current user, key "Software\Halvorn\Qel\UICUtil\AccessCodes",
// one string value per code, 1 to 16 digits. A missing value gives the code's default; a value
// of another form gives the default with a Warning that names the code, never its value.
//
//     new CUIActionCheckPassword(CUIAccessCode::servicePin().c_str(), action, nullptr);
#pragma once

#include <string>

namespace UICUtil {

class CUIAccessCode {
public:
    static constexpr const char* kRegistryKey = "Software\\Halvorn\\Qel\\UICUtil\\AccessCodes";
    static constexpr std::size_t kMaxDigits = 16;

    // The six-digit service PIN ("ServicePin") and the four-digit one ("ShortServicePin").
    static std::string servicePin();
    static std::string shortServicePin();
    // The code stored under the name, or the default.
    static std::string read(const char* name, const char* defaultCode);
};

}  // namespace UICUtil
