// Text helpers shared by the packages: comparison ignoring case, splitting at a delimiter,
// trimming blanks, case conversion, padding and numbers in text. Case rules are those of the C locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace UTIL {

// Two null texts are equal; a null text equals no other text.
bool equalsIgnoreCase(const char* a, const char* b);

// Appends the parts of text between delimiters to parts; an empty last part is dropped.
// Returns whether parts now holds more than one element. The delimiter must not be empty.
bool split(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts);

void toLower(std::string& text);
void toUpper(std::string& text);

// Removes leading and trailing blanks (the space character only).
void trim(std::string& text);

// The text filled with fill at the front or at the back up to length characters.
std::string padFront(const std::string& text, std::size_t length, char fill);
std::string padBack(const std::string& text, std::size_t length, char fill);

// The text with every byte outside printable ASCII written as an escape ("\r", "\n",
// "\t", else "\xNN"), so that bytes from a damaged file cannot garble a console.
std::string printable(const std::string& text);

// Appends the number in decimal.
void appendNumber(std::string& text, std::int64_t value);
// Appends the number in fixed notation with that many decimals.
void appendFixed(std::string& text, double value, int decimals);

}  // namespace UTIL
