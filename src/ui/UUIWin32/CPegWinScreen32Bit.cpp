#include "ui/UUIWin32/CPegWinScreen32Bit.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/FileBytes.h"
#include "platform/peg/PegPngConvert.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

CPegWinScreen32Bit::CPegWinScreen32Bit(const PegRect& rect, SDL_Window* window) : L32Screen(rect), m_window(window)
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
    PegRect r = GetInvalidRect() & Bounds();
    // The last row of the screen lies outside the client area.
    if (r.wBottom > mHeight - 2) r.wBottom = static_cast<std::int16_t>(mHeight - 2);
    if (r.IsEmpty() || !m_window) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) return;
    r &= PegRect(0, 0, surface->w - 1, surface->h - 1);
    if (r.IsEmpty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(r.wTop) * surface->pitch + std::ptrdiff_t(r.wLeft) * bytesPerPixel;
    SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_RGB888, GetDisplayRow(r.wTop) + r.wLeft, mWidth * int(sizeof(COLORVAL)),
                      surface->format->format, target, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect shown{r.wLeft, r.wTop, r.Width(), r.Height()};
    SDL_UpdateWindowSurfaceRects(m_window, &shown, 1);
    ++m_uploads;
    m_uploadedPixels += std::uint64_t(r.Width()) * r.Height();
    m_lastUpload = r;
}

std::string CPegWinScreen32Bit::copyToClipboard(const PegRect& rect)
{
    PegRect r = rect & Bounds();
    if (r.wBottom > mHeight - 2) r.wBottom = static_cast<std::int16_t>(mHeight - 2);
    if (r.IsEmpty()) return {};
    std::vector<std::uint8_t> png;
    if (!PegEncodePng(GetDisplayRow(r.wTop) + r.wLeft, r.Width(), r.Height(), mWidth, png)) return {};

    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (!files) return {};
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[64];
    std::snprintf(name, sizeof(name), "EmulatorScreen-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    const std::string path = std::string(copyFolder) + "\\" + name;
    files->createFolder(copyFolder);
    if (!FSAI::replaceFileBytes(path, std::string(png.begin(), png.end()))) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The screen copy ", path, " cannot be written");
        return {};
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Screen copied to ", path);
    return path;
}

}  // namespace UUIWin32
