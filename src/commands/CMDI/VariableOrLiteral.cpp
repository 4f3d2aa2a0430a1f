/*
 * Resolves an attribute text to a double, trying the session's variables before reading it as a
 * literal. Both readers share the lookup and the skipping of leading characters, and differ only
 * in the type the literal is parsed as.
 */
#include "commands/CMDI/VariableOrLiteral.h"

#include <charconv>
#include <cmath>

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

namespace {

bool readVariable(const CCmdSession* session, const std::string& text, double& value)
{
    if (session == nullptr) return false;
    CCmdSession::CVariableContext* variables = const_cast<CCmdSession*>(session)->getVariableContext(false);
    return variables != nullptr && variables->getVariable(text, value);
}

// The start of the number: after blanks (as the C library's formatted input skips them) and a
// plus sign, which from_chars does not take.
const char* numberStart(const std::string& text)
{
    const char* at = text.c_str();
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    // "+5" is read as 5, but "+-5" and "++5" keep their plus, so that from_chars rejects them.
    if (*at == '+' && at[1] != '-' && at[1] != '+') ++at;
    return at;
}

}  // namespace

bool readVariableOrFloat(const CCmdSession* session, const std::string& text, double& value)
{
    if (readVariable(session, text, value)) return true;
    const char* start = numberStart(text);
    float number = 0.0F;
    const auto [end, error] = std::from_chars(start, text.c_str() + text.size(), number);
    if (error != std::errc() || end == start) return false;
    value = number;
    return true;
}

bool readVariableOrInteger(const CCmdSession* session, const std::string& text, double& value)
{
    // A variable's value passes through unconverted: one holding 12.9 gives 12.9, whereas the
    // literal "12.9" gives 12.
    if (readVariable(session, text, value)) return true;
    const char* start = numberStart(text);
    std::int32_t number = 0;
    // Base 10 without exponent: "1e3" gives 1 here but 1000 in readVariableOrFloat, and "0x10"
    // gives 0.
    const auto [end, error] = std::from_chars(start, text.c_str() + text.size(), number);
    if (error != std::errc() || end == start) return false;
    value = number;
    return true;
}

}  // namespace CMDI
