// Word wrap of a text in a font to a width limit: lines break after a space (dropped) or
// before '-', '/' or '\'; a word without a break stays whole even when it is wider than the
// limit (a following space, '-' or '/', a newline or the start of a numeric character
// reference "&#" ends it); newlines always break. width is in (the limit) and out (the widest
// line), height out (lines times the text's height). Answers whether lines were made: a text
// that fits on one line and holds no newline makes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/peg/PegFont.h"

namespace UIF {

bool wrapText(const char* text, const PegFont* font, std::int32_t& width, std::int32_t& height, std::vector<std::string>& lines);

}  // namespace UIF
