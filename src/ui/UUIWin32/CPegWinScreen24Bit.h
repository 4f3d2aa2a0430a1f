// The kit's 24-bit screen in the host window: the invalidated area is shown from the screen's
// own 24-bit display buffer.
#pragma once

#include "platform/peg/L24Screen.h"
#include "ui/UUIWin32/CPegWinScreen.h"

namespace UUIWin32 {

class CPegWinScreen24Bit : public L24Screen, public CPegWinScreen {
public:
    CPegWinScreen24Bit(const PegRect& rect, SDL_Window* window);

    PegScreen& kitScreen() override { return *this; }
    std::int32_t getBitsPerPixel() const override { return 24; }
    void memoryToScreen() override;
};

}  // namespace UUIWin32
