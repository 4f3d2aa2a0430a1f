// The kit's 16-bit screen: two bytes a pixel, five bits each of red, green and blue (bit 15
// clear), as a 16-bit Windows bitmap without compression holds them; a drawn colour keeps
// the top five bits of each part, shown as those bits scaled to 0..255.
#pragma once

#include "platform/peg/LPackedScreen.h"

class L16Screen : public LPackedScreen {
public:
    explicit L16Screen(const PegRect& rect);

    std::uint32_t Pack(COLORVAL color) const override;
    COLORVAL Unpack(std::uint32_t value) const override;
};
