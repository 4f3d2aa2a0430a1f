// The kit's 32-bit screen in the host window: after the kit has copied an invalidated area
// into the display buffer, that area (clipped to the screen) is copied 1:1 into the window's
// surface and only that rectangle is shown. The screen has one row more than the window's
// client area; that last row is never shown. A copy of a rectangle of the display goes to a
// PNG file named "EmulatorScreen-<date>-<time>.png" in the folder "ScreenCopies" of the data
// root (the host has no clipboard that takes pictures).
#pragma once

#include <cstdint>
#include <string>

#include "platform/peg/L32Screen.h"

struct SDL_Window;

namespace UUIWin32 {

class CPegWinScreen32Bit : public L32Screen {
public:
    static constexpr const char* copyFolder = "ScreenCopies";

    // The window may be null (nothing is shown then).
    CPegWinScreen32Bit(const PegRect& rect, SDL_Window* window);

    void setWindow(SDL_Window* window) { m_window = window; }
    void setPalette(int first, int count, const std::uint8_t* rgb) override;
    void memoryToScreen() override;
    COLORVAL readPixel(std::int16_t x, std::int16_t y) override;
    // The data-root path of the file written, or empty when it could not be written.
    std::string copyToClipboard(const PegRect& rect);

    // What was shown: the number of rectangles copied to the window, their pixels, the last one.
    std::uint32_t getUploadCount() const { return m_uploads; }
    std::uint64_t getUploadedPixels() const { return m_uploadedPixels; }
    const PegRect& getLastUpload() const { return m_lastUpload; }

private:
    SDL_Window* m_window;
    std::uint32_t m_uploads = 0;
    std::uint64_t m_uploadedPixels = 0;
    PegRect m_lastUpload;
};

}  // namespace UUIWin32
