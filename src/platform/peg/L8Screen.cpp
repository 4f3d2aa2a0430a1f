/*
 * Finds the palette index for a drawn colour. Pack looks in mFound first and searches the palette
 * with Nearest on a miss, so setPalette must empty mFound: its indices belong to the old colours.
 */
#include "platform/peg/L8Screen.h"

#include <algorithm>

L8Screen::L8Screen(const PegRect& rect) : LPackedScreen(rect, 1)
{
    setPalette(0, 256, PegDefaultPalette());
}

void L8Screen::setPalette(int first, int count, const std::uint8_t* rgb)
{
    L32Screen::setPalette(first, count, rgb);
    if (!rgb || first < 0 || first > 255) return;
    const int end = std::min(first + count, 256);
    // Setting from entry 0 can lower the count: from 256, (0, 16) gives 16, then (16, 8) gives 24.
    if (first == 0) mEntriesInUse = end;
    mEntriesInUse = std::max(mEntriesInUse, end);
    mFound.clear();
}

std::uint8_t L8Screen::Nearest(COLORVAL color) const
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = long(PegRed(color)) - long(PegRed(mPalette[i]));
        const long dg = long(PegGreen(color)) - long(PegGreen(mPalette[i]));
        const long db = long(PegBlue(color)) - long(PegBlue(mPalette[i]));
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return std::uint8_t(best);
}

std::uint32_t L8Screen::Pack(COLORVAL color) const
{
    color &= PegRGBMask;
    const auto found = mFound.find(color);
    if (found != mFound.end()) return found->second;
    const std::uint8_t index = Nearest(color);
    // Emptied whole at the limit, which bounds its memory.
    if (mFound.size() >= kFoundLimit) mFound.clear();
    mFound.emplace(color, index);
    return index;
}
