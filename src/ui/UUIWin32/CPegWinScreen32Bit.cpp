/*
 * Lets the kit copy the invalidated area to its display buffer and then shows it from there;
 * palette changes and pixel reads go straight to the kit's screen.
 */
#include "ui/UUIWin32/CPegWinScreen32Bit.h"

#include <SDL.h>

namespace UUIWin32 {

CPegWinScreen32Bit::CPegWinScreen32Bit(const PegRect& rect, SDL_Window* window) : L32Screen(rect), CPegWinScreen(window)
{
    setPalette(0, 256, PegDefaultPalette());
}

void CPegWinScreen32Bit::setPalette(int first, int count, const std::uint8_t* rgb)
{
    L32Screen::setPalette(first, count, rgb);
}

COLORVAL CPegWinScreen32Bit::readPixel(std::int16_t x, std::int16_t y)
{
    return L32Screen::readPixel(x, y);
}

void CPegWinScreen32Bit::memoryToScreen()
{
    if (!HasInvalid()) return;
    L32Screen::memoryToScreen();
    // The pitch is in bytes: 320 pixels of 4 bytes make 1280.
    show(GetInvalidRect(), GetDisplayRow(0), mWidth * int(sizeof(COLORVAL)), SDL_PIXELFORMAT_RGB888, int(sizeof(COLORVAL)));
}

}  // namespace UUIWin32
