// What the display snapshot service needs of the display, taken on the window thread: the
// UI has no locks, so the service asks the window thread to look up the display thing and
// copy its client area, and waits for the answer. A window thread that does not answer in
// time counts as no display.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace DSSI {
class IDisplayWindow;
}

namespace DSS {

// A copy of the display thing's client area, as the kit's screen capture stores it.
struct CDisplayImage {
    std::uint8_t flags = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t transparentColor = 0;
    std::vector<std::uint8_t> pixels;   // (bits x width x height + 7) / 8 bytes
    std::vector<std::uint8_t> palette;  // 4 x 2^bits bytes when flag bit 7 is set, else empty
};

class CDisplayCapture {
public:
    static constexpr std::chrono::milliseconds kAnswerLimit{5000};

    // The display thing's client area; nothing without a display, window thread, display
    // thing or screen, or when the window thread does not answer within the limit.
    static std::optional<CDisplayImage> capture(DSSI::IDisplayWindow* display, std::chrono::milliseconds limit = kAnswerLimit);
    // The top-left corner of the display thing's outer rectangle; nothing as above.
    static std::optional<std::pair<std::int32_t, std::int32_t>> displayOrigin(
        DSSI::IDisplayWindow* display, std::chrono::milliseconds limit = kAnswerLimit);
};

}  // namespace DSS
