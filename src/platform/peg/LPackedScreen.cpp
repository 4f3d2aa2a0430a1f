/*
 * Keeps byte buffers of the screen's depth beside the 32-bit ones. memoryToScreen walks the
 * invalid area, turns drawn colours into depth values through the subclass's Pack and Unpack, and
 * fills both packed buffers before the 32-bit display. readPixel and Capture pack on the fly from
 * the 32-bit drawing buffer, so they also see what is not shown yet.
 */
#include "platform/peg/LPackedScreen.h"

#include <cstring>

// mWidth and mHeight come from the L32Screen base, built first; mPackedDisplay takes its size from
// mPackedDrawing, so their declaration order matters.
LPackedScreen::LPackedScreen(const PegRect& rect, int bytesPerPixel)
    : L32Screen(rect), mBytesPerPixel(bytesPerPixel),
      mPackedDrawing(std::size_t(mWidth) * mHeight * std::size_t(bytesPerPixel)),
      mPackedDisplay(mPackedDrawing.size())
{
}

LPackedScreen::~LPackedScreen() = default;

void LPackedScreen::Store(std::uint8_t* at, std::uint32_t value) const
{
    // Lowest byte first, whatever the host's byte order: 0x112233 in three bytes is 33 22 11.
    for (int b = 0; b < mBytesPerPixel; ++b) at[b] = std::uint8_t(value >> (8 * b));
}

void LPackedScreen::memoryToScreen()
{
    if (!HasInvalid()) return;
    const PegRect r = mInvalid & Bounds();
    if (r.IsEmpty()) return;
    for (int y = r.wTop; y <= r.wBottom; ++y) {
        COLORVAL* drawing = GetDrawingRow(y);
        std::uint8_t* packed = mPackedDrawing.data() + RowOffset(y);
        for (int x = r.wLeft; x <= r.wRight; ++x) {
            const std::uint32_t value = Pack(drawing[x]);
            drawing[x] = Unpack(value);
            Store(packed + std::size_t(x) * std::size_t(mBytesPerPixel), value);
        }
        const std::size_t from = RowOffset(y) + std::size_t(r.wLeft) * std::size_t(mBytesPerPixel);
        std::memcpy(mPackedDisplay.data() + from, mPackedDrawing.data() + from, std::size_t(r.Width()) * std::size_t(mBytesPerPixel));
    }
    // Comes last, so the 32-bit display gets the colours already reduced by Unpack.
    L32Screen::memoryToScreen();
}

COLORVAL LPackedScreen::readPixel(std::int16_t x, std::int16_t y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return Pack(GetDrawingRow(y)[x]);
}

void LPackedScreen::Capture(PegCapture* capture, const PegRect& rect)
{
    if (!capture) return;
    capture->Reset();
    const PegRect r = rect & Bounds();
    if (r.IsEmpty()) return;
    PegBitmap bitmap;
    bitmap.uFlags = CaptureFlags();
    bitmap.uBitsPix = std::uint8_t(BitsPerPixel());
    bitmap.wWidth = std::uint16_t(r.Width());
    bitmap.wHeight = std::uint16_t(r.Height());
    bitmap.pPalette = CapturePalette();
    bitmap.pStart = static_cast<std::uint8_t*>(PegBitmapPool::Instance().Allocate(bitmap.ByteSize()));
    std::uint8_t* out = bitmap.pStart;
    for (int y = r.wTop; y <= r.wBottom; ++y) {
        const COLORVAL* row = GetDrawingRow(y);
        for (int x = r.wLeft; x <= r.wRight; ++x, out += mBytesPerPixel) Store(out, Pack(row[x]));
    }
    capture->Take(bitmap);
    capture->SetPos(r);
}
