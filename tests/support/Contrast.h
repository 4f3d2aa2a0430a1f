// Relative luminance of a display colour (0xRRGGBB) and the contrast ratio of two colours
// (1 to 21), as the readability checks of the screens measure them.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/peg/PegTypes.h"

namespace testing_support {

inline double luminance(COLORVAL c)
{
    const auto linear = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((c >> 16) & 255) + 0.7152 * linear((c >> 8) & 255) + 0.0722 * linear(c & 255);
}

inline double contrast(COLORVAL a, COLORVAL b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace testing_support
