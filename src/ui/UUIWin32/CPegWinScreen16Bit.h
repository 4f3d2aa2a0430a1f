// The kit's 16-bit screen in the host window: the invalidated area is shown from the screen's
// own 16-bit display buffer.
#pragma once

#include "platform/peg/L16Screen.h"
#include "ui/UUIWin32/CPegWinScreen.h"

namespace UUIWin32 {

class CPegWinScreen16Bit : public L16Screen, public CPegWinScreen {
public:
    CPegWinScreen16Bit(const PegRect& rect, SDL_Window* window);

    PegScreen& kitScreen() override { return *this; }
    std::int32_t getBitsPerPixel() const override { return 16; }
    void memoryToScreen() override;
};

}  // namespace UUIWin32
