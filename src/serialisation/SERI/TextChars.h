// Character tests shared by the text and XML readers and writers of the serialisation
// package, with the rules of the C locale.
#pragma once

#include <algorithm>
#include <string>

namespace SERI {

// White space as isspace in the C locale: blank, tab, line feed, vertical tab, form feed
// and carriage return.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Equal length and the same characters once ASCII letters are folded to one case.
inline bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace SERI
