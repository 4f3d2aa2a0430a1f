// The base of the kit's screens below 32 bits a pixel. Things draw as on the 32-bit screen,
// into its 32-bit drawing buffer; when a drawing pass ends, the invalidated area is packed
// into the screen's own drawing buffer of its depth (each drawn colour becomes the nearest one
// the depth holds, also in the 32-bit buffer, so later drawing blends with what is shown) and
// copied into its own display buffer and the 32-bit one. Pixel reads and captures give the
// packed values: rows top-down, bytes per pixel of the depth, little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/peg/HostMemory.h"
#include "platform/peg/L32Screen.h"

class LPackedScreen : public L32Screen {
public:
    ~LPackedScreen() override;

    void memoryToScreen() override;
    // The packed value of the pixel of the drawing buffer; 0 outside.
    COLORVAL readPixel(std::int16_t x, std::int16_t y) override;
    // A bitmap of the screen's depth (flags and palette as CaptureFlags and CapturePalette).
    void Capture(PegCapture* capture, const PegRect& rect) override;

    int BitsPerPixel() const { return mBytesPerPixel * 8; }
    int BytesPerPixel() const { return mBytesPerPixel; }
    const std::uint8_t* GetPackedDrawingRow(int y) const { return mPackedDrawing.data() + RowOffset(y); }
    const std::uint8_t* GetPackedDisplayRow(int y) const { return mPackedDisplay.data() + RowOffset(y); }
    int PackedPitch() const { return mWidth * mBytesPerPixel; }

    // The value of the depth for a colour, and the colour it shows.
    virtual std::uint32_t Pack(COLORVAL color) const = 0;
    virtual COLORVAL Unpack(std::uint32_t value) const = 0;

protected:
    LPackedScreen(const PegRect& rect, int bytesPerPixel);
    virtual std::uint8_t CaptureFlags() const { return BMF_NATIVE; }
    virtual const COLORVAL* CapturePalette() const { return nullptr; }

private:
    std::size_t RowOffset(int y) const { return std::size_t(y) * std::size_t(PackedPitch()); }
    void Store(std::uint8_t* at, std::uint32_t value) const;

    int mBytesPerPixel;
    std::vector<std::uint8_t, HostAllocator<std::uint8_t>> mPackedDrawing;
    std::vector<std::uint8_t, HostAllocator<std::uint8_t>> mPackedDisplay;
};
