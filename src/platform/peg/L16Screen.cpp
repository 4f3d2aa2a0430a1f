/*
 * Converts colours to 5-5-5 values and back for LPackedScreen's buffers.
 */
#include "platform/peg/L16Screen.h"

namespace {

// Five bits scaled to 0..255 (truncated).
unsigned widened(unsigned five)
{
    // 16 gives 16 * 255 / 31 = 131, and 31 gives 255 exactly.
    return five * 255 / 31;
}

}  // namespace

L16Screen::L16Screen(const PegRect& rect) : LPackedScreen(rect, 2) {}

std::uint32_t L16Screen::Pack(COLORVAL color) const
{
    return ((PegRed(color) >> 3) << 10) | ((PegGreen(color) >> 3) << 5) | (PegBlue(color) >> 3);
}

COLORVAL L16Screen::Unpack(std::uint32_t value) const
{
    return PegRGB(widened((value >> 10) & 0x1F), widened((value >> 5) & 0x1F), widened(value & 0x1F));
}
