// The emulator's values that outlive the process, in the registry of the current user below
// "Software\Halvorn\Qel": each as an 8-byte row of bytes, the IEEE 754 double in little-endian
// order. An expression keeps its value under "PFE\Expressions\<full name>", value "Value".
// Key paths longer than 511 characters are refused.
#pragma once

#include <string>

namespace PFE {

class CRegistry {
public:
    static constexpr const char* kRoot = "Software\\Halvorn\\Qel";
    static constexpr const char* kExpressionsKey = "PFE\\Expressions";
    static constexpr const char* kValueName = "Value";
    static constexpr std::size_t kMaxPath = 511;

    // "PFE\Expressions\" and the full name.
    static std::string expressionKey(const std::string& fullName);
    // Opens the key below the root, creating it when missing; false (with an Error line)
    // when it cannot be made or its path is too long.
    static bool openKey(const std::string& keyName);
    // Reads the value into the variable when it exists as a row of exactly 8 bytes; otherwise
    // the variable keeps what it held (a value of another form is reported as a Warning).
    static bool readValue(const std::string& keyName, const char* valueName, double& value);
    // Writes the value; false (with an Error line) when the store cannot be written.
    static bool writeValue(const std::string& keyName, const char* valueName, double value);
};

}  // namespace PFE
