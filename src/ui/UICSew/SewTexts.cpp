/*
 * Formats stitch measures by rounding in integers first, then printing with std::to_chars, which
 * ignores the locale.
 */
#include "ui/UICSew/SewTexts.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace UICSew {

std::string fixedText(double value, int decimals)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "";
    return std::string(buffer, result.ptr);
}

std::string stitchLengthText(float scale, float measureMaximum)
{
    const float m = measureMaximum <= 1.0f ? 5.0f : measureMaximum;
    // Whole micrometres: 1524 becomes 1500 and 1525 becomes 1550, as the division drops the
    // remainder.
    std::int64_t n = static_cast<std::int64_t>(scale * m * 1000.0f);
    n = (n + 25) / 50 * 50;
    return fixedText(static_cast<double>(n) / 1000.0, 2);
}

std::string stitchWidthText(float scale, float range, float maximum)
{
    std::int64_t d = static_cast<std::int64_t>(range * scale * 100.0f);
    // In hundredths, 445 is lifted to 450 and prints 4.5, while 444 stays and prints 4.4.
    if ((d + 5) / 10 > d / 10) d += 5;
    const float e = static_cast<float>(d) / 100.0f;
    return fixedText(static_cast<double>(std::min(maximum, e)), 1);
}

}  // namespace UICSew
