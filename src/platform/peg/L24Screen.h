// The kit's 24-bit screen: three bytes a pixel, blue, green and red, as a 24-bit Windows
// bitmap holds them; every 32-bit colour has its 24-bit value.
#pragma once

#include "platform/peg/LPackedScreen.h"

class L24Screen : public LPackedScreen {
public:
    explicit L24Screen(const PegRect& rect);

    std::uint32_t Pack(COLORVAL color) const override { return color & PegRGBMask; }
    COLORVAL Unpack(std::uint32_t value) const override { return value & PegRGBMask; }
};
