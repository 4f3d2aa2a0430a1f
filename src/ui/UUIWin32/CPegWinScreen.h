// What the host window needs of the kit's screen, whatever its depth: the changed area of the
// display shown 1:1 in the window's surface (only that rectangle, never the screen's last
// row, which lies outside the client area; an Info line "Shown x,y w x h, drawn in N us" each
// time), counts of what was shown, and a copy of a rectangle of the display as a PNG file
// "EmulatorScreen-<date>-<time>.png" in the folder "ScreenCopies" of the data root (the host
// has no clipboard that takes pictures), written by a thread of its own (CScreenCopyWriter.h,
// which bounds their rate and number).
//
// The depth is the 32-bit registry value "ScreenDepth" under Software\Halvorn\Qel\UUIWin32:
// 32 (also without the value), 24, 16 or 8; any other value is a Warning and 32.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/peg/PegTypes.h"

class PegScreen;
struct SDL_Window;

namespace UUIWin32 {

class CScreenCopyWriter;

class CPegWinScreen {
public:
    static constexpr const char* settingsKey = "Software\\Halvorn\\Qel\\UUIWin32";
    static constexpr const char* depthName = "ScreenDepth";
    static constexpr const char* copyFolder = "ScreenCopies";

    static std::int32_t configuredDepth();
    // The host screen of that depth (32 bits for any other) for the rectangle; the window may
    // be null (nothing is shown then).
    static CPegWinScreen* create(std::int32_t depth, const PegRect& rect, SDL_Window* window);

    virtual ~CPegWinScreen();
    virtual PegScreen& kitScreen() = 0;
    virtual std::int32_t getBitsPerPixel() const = 0;
    // The data-root path of the file that is being written, or empty when no copy is made.
    virtual std::string copyToClipboard(const PegRect& rect);
    // Waits up to the limit until the copies taken are written.
    bool waitForCopies(std::chrono::milliseconds limit);

    void setWindow(SDL_Window* window) { m_window = window; }
    std::uint32_t getUploadCount() const { return m_uploads; }
    std::uint64_t getUploadedPixels() const { return m_uploadedPixels; }
    const PegRect& getLastUpload() const { return m_lastUpload; }

protected:
    explicit CPegWinScreen(SDL_Window* window);
    // Shows the invalidated rectangle from a buffer of the screen's size (rows of pitch bytes,
    // pixels of the SDL format).
    void show(const PegRect& invalid, const void* pixels, int pitch, std::uint32_t format, int bytesPerPixel);
    // The part of the rectangle that the window shows.
    PegRect shownPart(const PegRect& rect);

private:
    SDL_Window* m_window;
    std::unique_ptr<CScreenCopyWriter> m_copies;
    std::uint32_t m_uploads = 0;
    std::uint64_t m_uploadedPixels = 0;
    PegRect m_lastUpload;
};

}  // namespace UUIWin32
