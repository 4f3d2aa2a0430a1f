// Short forms of texts and bytes for trace lines, and the decimal text of a number as the
// serialisation layer writes it.
#pragma once

#include <cstdint>
#include <string>

namespace ADX {

// A text of 40 characters or more becomes its first 20, " ... " and its last 20.
std::string abbreviateText(const std::string& text);
// 50 bytes or more: the Base64 of the first 25, " ... " and the Base64 of the last 25; fewer:
// their Base64, abbreviated as a text.
std::string abbreviateBinary(const std::string& bytes);
// "%li " (the number and one blank).
std::string toDecimalText(std::int32_t value);

}  // namespace ADX
