// The kit's 32-bit screen in the host window: after the kit has copied an invalidated area
// into the display buffer, that area is shown from the display buffer.
#pragma once

#include "platform/peg/L32Screen.h"
#include "ui/UUIWin32/CPegWinScreen.h"

namespace UUIWin32 {

class CPegWinScreen32Bit : public L32Screen, public CPegWinScreen {
public:
    CPegWinScreen32Bit(const PegRect& rect, SDL_Window* window);

    PegScreen& kitScreen() override { return *this; }
    std::int32_t getBitsPerPixel() const override { return 32; }
    void setPalette(int first, int count, const std::uint8_t* rgb) override;
    void memoryToScreen() override;
    COLORVAL readPixel(std::int16_t x, std::int16_t y) override;
};

}  // namespace UUIWin32
