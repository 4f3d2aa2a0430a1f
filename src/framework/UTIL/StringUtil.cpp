/*
 * Implements the text helpers on plain bytes, without asking the locale. The case functions share
 * lower and upper, which change ASCII letters only, so the bytes of UTF-8 characters beyond ASCII
 * stay as they are. trim and the case conversions work in place, the append functions and split
 * add to what the caller passes in, and the others return a new text.
 */
#include "framework/UTIL/StringUtil.h"

#include <charconv>
#include <cstring>

#include "framework/TCSI/Assertion.h"

namespace UTIL {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool equalsIgnoreCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    const std::size_t length = std::strlen(a);
    if (std::strlen(b) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool split(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts)
{
    QEL_ASSERT(!delimiter.empty());
    std::size_t found = text.find(delimiter);
    if (found == std::string::npos) {
        parts.push_back(text);
        return false;
    }
    std::size_t start = 0;
    // An empty part between two delimiters is kept: "a,,b," split at "," gives "a", "" and "b".
    for (; found != std::string::npos; found = text.find(delimiter, start)) {
        parts.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    if (start < text.size()) parts.push_back(text.substr(start));
    // Counts elements that were in parts before the call as well; with parts empty at first, "a,"
    // yields one part and false.
    return parts.size() > 1;
}

void toLower(std::string& text)
{
    for (char& c : text) c = lower(c);
}

void toUpper(std::string& text)
{
    for (char& c : text) c = upper(c);
}

void trim(std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // The end is cut first, because cutting the front would shift the positions.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

std::string padFront(const std::string& text, std::size_t length, char fill)
{
    if (text.size() >= length) return text;
    return std::string(length - text.size(), fill) + text;
}

std::string padBack(const std::string& text, std::size_t length, char fill)
{
    if (text.size() >= length) return text;
    return text + std::string(length - text.size(), fill);
}

std::string printable(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and give a wrong table
        // index; as unsigned it becomes "\xE9".
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

void appendNumber(std::string& text, std::int64_t value)
{
    // The longest value, the smallest 64-bit number, takes 20 characters with its sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars writes no terminating null, so the end comes from result.ptr.
    text.append(digits, result.ptr);
}

void appendFixed(std::string& text, double value, int decimals)
{
    // Wide enough for every double in fixed notation with a few decimals.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    text.append(digits, result.ptr);
}

}  // namespace UTIL
