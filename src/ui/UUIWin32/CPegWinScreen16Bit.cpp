/*
 * Has the kit fill its packed 16-bit buffer for the invalidated area, then shows that area from
 * the buffer without converting it.
 */
#include "ui/UUIWin32/CPegWinScreen16Bit.h"

#include <SDL.h>

namespace UUIWin32 {

CPegWinScreen16Bit::CPegWinScreen16Bit(const PegRect& rect, SDL_Window* window) : L16Screen(rect), CPegWinScreen(window)
{
    setPalette(0, 256, PegDefaultPalette());
}

void CPegWinScreen16Bit::memoryToScreen()
{
    if (!HasInvalid()) return;
    L16Screen::memoryToScreen();
    show(GetInvalidRect(), GetPackedDisplayRow(0), PackedPitch(), SDL_PIXELFORMAT_RGB555, BytesPerPixel());
}

}  // namespace UUIWin32
