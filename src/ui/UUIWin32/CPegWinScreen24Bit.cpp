/*
 * Has the kit bring its packed 24-bit buffer up to date, then shows the invalidated area; without
 * one it does nothing.
 */
#include "ui/UUIWin32/CPegWinScreen24Bit.h"

#include <SDL.h>

namespace UUIWin32 {

CPegWinScreen24Bit::CPegWinScreen24Bit(const PegRect& rect, SDL_Window* window) : L24Screen(rect), CPegWinScreen(window)
{
    setPalette(0, 256, PegDefaultPalette());
}

void CPegWinScreen24Bit::memoryToScreen()
{
    if (!HasInvalid()) return;
    L24Screen::memoryToScreen();
    show(GetInvalidRect(), GetPackedDisplayRow(0), PackedPitch(), SDL_PIXELFORMAT_BGR24, BytesPerPixel());
}

}  // namespace UUIWin32
