/*
 * Fetches the display's image or position by posting a small job to the window thread and blocking
 * the caller until the answer or the time limit comes. The job copies what it needs into plain
 * values, so the caller never touches a UI object itself. Both public methods share this one route
 * and differ only in the work they post.
 */
#include "machine/DSS/CDisplayCapture.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "interfaces/DSSI/IDisplayWindow.h"
#include "machine/DSS/TraceChannel.h"
#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"

namespace DSS {

namespace {

// The answer of the window thread; shared, since a late answer may come after the asker gave up.
template <class Result>
struct CAnswer {
    std::mutex mutex;
    std::condition_variable done;
    // Kept apart from the result because an empty result is an answer too.
    bool answered = false;
    std::optional<Result> result;
};

// Runs the work on the window thread and waits for its result.
template <class Result>
std::optional<Result> askWindowThread(DSSI::IDisplayWindow* display,
                                      std::function<std::optional<Result>(PegThing&)> work,
                                      std::chrono::milliseconds limit)
{
    if (display == nullptr) return std::nullopt;
    auto answer = std::make_shared<CAnswer<Result>>();
    // The job holds its own share of the answer, but only a plain pointer to the display, which
    // must therefore outlive the job.
    const bool posted = display->post([answer, display, work = std::move(work)] {
        std::optional<Result> result;
        // Without a display thing the result stays empty but is still reported, so the asker need
        // not wait out the limit. The work runs before the lock is taken.
        if (PegThing* thing = display->getDisplayThing()) result = work(*thing);
        std::lock_guard lock(answer->mutex);
        answer->result = std::move(result);
        answer->answered = true;
        answer->done.notify_all();
    });
    if (!posted) return std::nullopt;
    std::unique_lock lock(answer->mutex);
    if (!answer->done.wait_for(lock, limit, [&] { return answer->answered; })) {
        QEL_TRACE(DSS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "the window thread did not answer within ", static_cast<std::int32_t>(limit.count()), " ms");
        return std::nullopt;
    }
    return std::move(answer->result);
}

std::optional<CDisplayImage> copyClientArea(PegThing& thing)
{
    PegScreen* screen = PegThing::Screen();
    if (screen == nullptr) return std::nullopt;
    PegCapture capture;
    screen->Capture(&capture, thing.mClient);
    if (!capture.IsValid()) return std::nullopt;
    const PegBitmap& bitmap = *capture.Bitmap();
    CDisplayImage image;
    image.flags = bitmap.uFlags;
    image.bitsPerPixel = bitmap.uBitsPix;
    image.width = bitmap.wWidth;
    image.height = bitmap.wHeight;
    image.transparentColor = bitmap.dTransColor;
    // Rounded up once for the whole image, not per row: 1 bit at 10 x 3 pixels is 30 bits, so 4
    // bytes. Starting with std::size_t keeps the product out of int arithmetic.
    const std::size_t size = (std::size_t(bitmap.uBitsPix) * bitmap.wWidth * bitmap.wHeight + 7) / 8;
    image.pixels.assign(bitmap.pStart, bitmap.pStart + size);
    if ((bitmap.uFlags & BMF_PALETTE) != 0 && bitmap.pPalette != nullptr && bitmap.uBitsPix <= 8) {
        // 4 bits give 16 entries and 64 bytes; the limit of 8 bits above keeps this at 256
        // entries.
        const std::size_t entries = std::size_t(1) << bitmap.uBitsPix;
        image.palette.resize(4 * entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const COLORVAL c = bitmap.pPalette[i];
            // Stores the lowest byte first on any host: 0x00112233 becomes 33 22 11 00.
            for (int b = 0; b < 4; ++b) image.palette[4 * i + b] = std::uint8_t(c >> (8 * b));
        }
    }
    return image;
}

}  // namespace

std::optional<CDisplayImage> CDisplayCapture::capture(DSSI::IDisplayWindow* display, std::chrono::milliseconds limit)
{
    return askWindowThread<CDisplayImage>(display, &copyClientArea, limit);
}

std::optional<std::pair<std::int32_t, std::int32_t>> CDisplayCapture::displayOrigin(
    DSSI::IDisplayWindow* display, std::chrono::milliseconds limit)
{
    return askWindowThread<std::pair<std::int32_t, std::int32_t>>(
        display,
        [](PegThing& thing) {
            return std::optional<std::pair<std::int32_t, std::int32_t>>(
                std::pair<std::int32_t, std::int32_t>(thing.mReal.wLeft, thing.mReal.wTop));
        },
        limit);
}

}  // namespace DSS
