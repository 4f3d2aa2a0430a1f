/*
 * Brings drawn pixels to the SDL window and saves screen copies. The depth setting selects the
 * subclass that create makes; show then converts the changed rectangle from the pixel format its
 * caller names to that of the window, so it serves any depth. copyToClipboard reads the kit screen
 * instead and hands the pixels to a CScreenCopyWriter, which makes a PNG file of them. Both limit
 * their rectangle through shownPart first.
 */
#include "ui/UUIWin32/CPegWinScreen.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "platform/Registry.h"
#include "platform/peg/PegPngConvert.h"
#include "platform/peg/PegScreen.h"
#include "ui/UUIWin32/CPegWinScreen16Bit.h"
#include "ui/UUIWin32/CPegWinScreen24Bit.h"
#include "ui/UUIWin32/CPegWinScreen32Bit.h"
#include "ui/UUIWin32/CPegWinScreen8Bit.h"
#include "ui/UUIWin32/CScreenCopyWriter.h"
#include "ui/UUIWin32/TraceChannel.h"

namespace UUIWin32 {

std::int32_t CPegWinScreen::configuredDepth()
{
    // A missing value quietly means 32 bits; only a value that is present but unsupported is
    // traced.
    const std::optional<std::uint32_t> depth = host::currentUserRegistry().readValue32(settingsKey, depthName);
    if (!depth) return 32;
    if (*depth == 32 || *depth == 24 || *depth == 16 || *depth == 8) return static_cast<std::int32_t>(*depth);
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "The registry value ", settingsKey, "\\", depthName,
              " ", *depth, " is no screen depth (32, 24, 16 or 8); the screen has 32 bits");
    return 32;
}

// The caller owns the new screen. Any depth other than 24, 16 or 8 gives the 32-bit one.
CPegWinScreen* CPegWinScreen::create(std::int32_t depth, const PegRect& rect, SDL_Window* window)
{
    switch (depth) {
    case 24: return new CPegWinScreen24Bit(rect, window);
    case 16: return new CPegWinScreen16Bit(rect, window);
    case 8: return new CPegWinScreen8Bit(rect, window);
    default: return new CPegWinScreen32Bit(rect, window);
    }
}

CPegWinScreen::~CPegWinScreen() = default;

CPegWinScreen::CPegWinScreen(SDL_Window* window) : m_window(window) {}

PegRect CPegWinScreen::shownPart(const PegRect& rect)
{
    PegScreen& screen = kitScreen();
    PegRect r = rect & screen.Bounds();
    // The last row of the screen lies outside the client area.
    if (r.wBottom > screen.GetYRes() - 2) r.wBottom = static_cast<std::int16_t>(screen.GetYRes() - 2);
    return r;
}

void CPegWinScreen::show(const PegRect& invalid, const void* pixels, int pitch, std::uint32_t format, int bytesPerPixel)
{
    PegRect r = shownPart(invalid);
    if (r.IsEmpty() || !m_window) return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) return;
    // The window surface can be smaller than the kit screen; without this clipping the conversion
    // would write past its end.
    r &= PegRect(0, 0, surface->w - 1, surface->h - 1);
    if (r.IsEmpty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const int targetBytes = surface->format->BytesPerPixel;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(r.wTop) * surface->pitch +
                   std::ptrdiff_t(r.wLeft) * targetBytes;
    // The pixels must start at row 0, column 0 of the whole screen, since the rectangle's offset
    // is added here. Source and target each use their own pitch and pixel size.
    const auto* source = static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(r.wTop) * pitch + std::ptrdiff_t(r.wLeft) * bytesPerPixel;
    SDL_ConvertPixels(r.Width(), r.Height(), format, source, pitch, surface->format->format, target, surface->pitch);
    // SDL wants the surface unlocked before the window is updated from it.
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect shown{r.wLeft, r.wTop, r.Width(), r.Height()};
    SDL_UpdateWindowSurfaceRects(m_window, &shown, 1);
    // The counters and m_lastUpload change only when no early return was taken, so an empty
    // rectangle or a missing surface leaves them as they were.
    ++m_uploads;
    m_uploadedPixels += std::uint64_t(r.Width()) * r.Height();
    m_lastUpload = r;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "Shown ", std::int32_t(r.wLeft), ",", std::int32_t(r.wTop), " ",
              std::int32_t(r.Width()), " x ", std::int32_t(r.Height()), ", drawn in ",
              static_cast<std::int32_t>(kitScreen().DrawMicroseconds()), " us");
}

// Returns the path of the copy, or an empty string when nothing is shown in the rectangle, no file
// factory exists or the writer refuses. The file may not be written yet on return; waitForCopies
// waits for that.
std::string CPegWinScreen::copyToClipboard(const PegRect& rect)
{
    const PegRect r = shownPart(rect);
    if (r.IsEmpty()) return {};
    PegScreen& screen = kitScreen();
    if (FSAI::IAbstractFactory::getInstance() == nullptr) return {};
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds keep copies made within one second apart by name.
    const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char name[64];
    std::snprintf(name, sizeof(name), "EmulatorScreen-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    const std::string path = std::string(copyFolder) + "\\" + name;
    // The window thread only copies the pixels: the writer encodes and writes them.
    if (!m_copies) m_copies = std::make_unique<CScreenCopyWriter>();
    // The full row width goes along with the part's own size, because the next row of the part
    // begins a whole screen row further on.
    if (!m_copies->take(screen.GetDisplayRow(r.wTop) + r.wLeft, r.Width(), r.Height(), screen.GetXRes(), path)) return {};
    return path;
}

bool CPegWinScreen::waitForCopies(std::chrono::milliseconds limit)
{
    // Without a writer no copy was ever requested, so the answer is true at once.
    return !m_copies || m_copies->waitUntilWritten(limit);
}

}  // namespace UUIWin32
