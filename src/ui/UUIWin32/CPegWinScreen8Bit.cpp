/*
 * Converts the invalidated area from palette indices to 32-bit colours in a buffer of its own and
 * shows it from there.
 */
#include "ui/UUIWin32/CPegWinScreen8Bit.h"

#include <SDL.h>

#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

CPegWinScreen8Bit::CPegWinScreen8Bit(const PegRect& rect, SDL_Window* window)
    : L8Screen(rect), CPegWinScreen(window), m_shown(std::size_t(mWidth) * mHeight)
{
    setPalette(0, 256, PegDefaultPalette());
}

void CPegWinScreen8Bit::memoryToScreen()
{
    if (!HasInvalid()) return;
    L8Screen::memoryToScreen();
    // Clipped before the conversion, so that no work goes into pixels the window does not show.
    const PegRect r = shownPart(GetInvalidRect());
    if (r.IsEmpty()) return;
    // Both edges are inclusive: wTop 4 and wBottom 6 convert three rows. Pixels outside keep their
    // earlier colours, even after a palette change.
    for (int y = r.wTop; y <= r.wBottom; ++y) {
        const std::uint8_t* indices = GetPackedDrawingRow(y);
        COLORVAL* row = m_shown.data() + std::size_t(y) * std::size_t(mWidth);
        for (int x = r.wLeft; x <= r.wRight; ++x) row[x] = mPalette[indices[x]];
    }
    show(r, m_shown.data(), mWidth * int(sizeof(COLORVAL)), SDL_PIXELFORMAT_RGB888, int(sizeof(COLORVAL)));
}

std::string CPegWinScreen8Bit::copyToClipboard(const PegRect&)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "The 8-bit screen makes no copy of the display");
    return {};
}

}  // namespace UUIWin32
