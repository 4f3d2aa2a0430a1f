// The kit's 8-bit screen in the host window: the invalidated area is shown from the screen's
// 8-bit drawing buffer through its palette. It offers no copy of the display.
#pragma once

#include <vector>

#include "platform/peg/L8Screen.h"
#include "ui/UUIWin32/CPegWinScreen.h"

namespace UUIWin32 {

class CPegWinScreen8Bit : public L8Screen, public CPegWinScreen {
public:
    CPegWinScreen8Bit(const PegRect& rect, SDL_Window* window);

    PegScreen& kitScreen() override { return *this; }
    std::int32_t getBitsPerPixel() const override { return 8; }
    void memoryToScreen() override;
    std::string copyToClipboard(const PegRect& rect) override;

private:
    // The drawing buffer's indices as 32-bit colours of the palette, for the window.
    std::vector<COLORVAL> m_shown;
};

}  // namespace UUIWin32
