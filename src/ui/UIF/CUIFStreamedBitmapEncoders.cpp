// The image-stream encoders of the streamed bitmap provider and the 3-3-2 colour table.
#include <array>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace UIF {

namespace {

// The 14-byte file header and the 40-byte info header of a BMP.
constexpr std::int32_t kBmpHeaders = 54;

// How a bitmap of one depth is written as BMP. Source and written rows differ where the depth
// changes.
struct CBmpLayout {
    std::int32_t paletteEntries;
    std::int32_t bitCount;
    std::int32_t rowBytes;     // written, before padding
    std::int32_t sourceBytes;  // a source row
};

bool bmpLayout(const PegBitmap& bitmap, CBmpLayout& layout)
{
    const std::int32_t w = bitmap.wWidth;
    switch (bitmap.uBitsPix) {
    case 1: layout = {2, 1, (w + 7) / 8, (w + 7) / 8}; return true;
    // Two-bit pixels are widened to four bits: a row of 5 pixels takes 2 bytes in the source and 3
    // in the stream.
    case 2: layout = {16, 4, (w + 1) / 2, (w + 3) / 4}; return true;
    case 4: layout = {16, 4, (w + 1) / 2, (w + 1) / 2}; return true;
    case 8: layout = {256, 8, w, w}; return true;
    case 16: layout = {0, 16, 2 * w, 2 * w}; return true;
    case 24: layout = {0, 24, 3 * w, 3 * w}; return true;
    // The fourth byte of each pixel is dropped.
    case 32: layout = {0, 24, 3 * w, 4 * w}; return true;
    default: return false;
    }
}

// Writes numbers low byte first, whatever the byte order of the machine, and returns itself so
// that calls can be chained. It does not check for the end of the buffer, so the caller must size
// that exactly beforehand.
class CLittleEndian {
public:
    explicit CLittleEndian(std::uint8_t* out) : m_out(out) {}
    CLittleEndian& u8(std::uint32_t v)
    {
        *m_out++ = static_cast<std::uint8_t>(v);
        return *this;
    }
    CLittleEndian& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
    CLittleEndian& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
    CLittleEndian& bytes(const void* data, std::size_t count)
    {
        std::memcpy(m_out, data, count);
        m_out += count;
        return *this;
    }
    std::uint8_t* at() const { return m_out; }

private:
    std::uint8_t* m_out;
};

}  // namespace

const std::uint8_t* CUIFStreamedBitmapProvider::colorTable332()
{
    static const std::array<std::uint8_t, 768> table = [] {
        constexpr std::uint8_t level8[8] = {0, 34, 68, 102, 153, 187, 221, 255};
        constexpr std::uint8_t level4[4] = {0, 68, 187, 255};
        std::array<std::uint8_t, 768> t{};
        for (int i = 0; i < 256; ++i) {
            // The index holds three bits of red, three of green and two of blue. Index 73 is 010
            // 010 01 and gives the grey 68, 68, 68; index 224 gives 255, 0, 0.
            t[3 * i] = level8[(i >> 5) & 7];
            t[3 * i + 1] = level8[(i >> 2) & 7];
            t[3 * i + 2] = level4[i & 3];
        }
        return t;
    }();
    return table.data();
}

std::unique_ptr<std::uint8_t[]> CUIFStreamedBitmapProvider::toBmpStream(const PegBitmap* bitmap, std::int32_t& length)
{
    QEL_ASSERT(bitmap != nullptr);
    length = 0;
    CBmpLayout layout{};
    if (!bmpLayout(*bitmap, layout)) return nullptr;
    const std::uint8_t* table = colorTable332();
    // BMP rows fill whole groups of four bytes: 5 bytes become 8.
    const std::int32_t padded = (layout.rowBytes + 3) / 4 * 4;
    const std::int32_t imageSize = padded * bitmap->wHeight;
    const std::int32_t offset = kBmpHeaders + 4 * layout.paletteEntries;
    const std::int32_t fileSize = offset + imageSize;
    // The three extra bytes hold the "bmp" tag in front. The sizes and offsets in the headers do
    // not count it, because the decoder skips it before it reads the file.
    auto stream = std::make_unique<std::uint8_t[]>(std::size_t(fileSize) + 3);
    CLittleEndian out(stream.get());
    out.bytes("bmp", 3).bytes("BM", 2).u32(std::uint32_t(fileSize)).u32(0).u32(std::uint32_t(offset));
    out.u32(40).u32(bitmap->wWidth).u32(bitmap->wHeight).u16(1).u16(std::uint32_t(layout.bitCount)).u32(0);
    out.u32(std::uint32_t(imageSize)).u32(0).u32(0).u32(std::uint32_t(layout.paletteEntries));
    out.u32(std::uint32_t(layout.paletteEntries));
    for (std::int32_t i = 0; i < layout.paletteEntries; ++i) {
        // Two-bit pixels reach only the first four entries; the other twelve are zero filler.
        if (bitmap->uBitsPix == 2 && i >= 4) {
            out.u32(0);
        } else {
            // A BMP palette entry is blue, green, red and a zero byte, while the table holds red
            // first.
            out.u8(table[3 * i + 2]).u8(table[3 * i + 1]).u8(table[3 * i]).u8(0);
        }
    }
    // A positive height in the header means that the bottom row comes first.
    for (std::int32_t row = bitmap->wHeight - 1; row >= 0; --row) {
        const std::uint8_t* source = bitmap->pStart + std::size_t(row) * std::size_t(layout.sourceBytes);
        std::uint8_t* start = out.at();
        if (bitmap->uBitsPix == 2) {
            for (std::int32_t i = 0; i < layout.rowBytes; ++i) {
                // Each source byte yields two written bytes: 0x1B holds the pixels 0, 1, 2, 3 and
                // becomes 0x01, 0x23.
                const std::uint8_t b = source[i / 2];
                const std::uint8_t p0 = (b >> 6) & 3, p1 = (b >> 4) & 3, p2 = (b >> 2) & 3, p3 = b & 3;
                out.u8(i % 2 == 0 ? p0 * 16 + p1 : p2 * 16 + p3);
            }
        } else if (bitmap->uBitsPix == 32) {
            for (std::int32_t x = 0; x < bitmap->wWidth; ++x) out.bytes(source + 4 * x, 3);
        } else {
            out.bytes(source, std::size_t(layout.rowBytes));
        }
        for (std::int32_t n = std::int32_t(out.at() - start); n < padded; ++n) out.u8(0);
    }
    length = fileSize + 3;
    return stream;
}

std::unique_ptr<std::uint8_t[]> CUIFStreamedBitmapProvider::toRawStream(const PegBitmap* bitmap, std::int32_t& length)
{
    QEL_ASSERT(bitmap != nullptr);
    const std::uint8_t depth = bitmap->uBitsPix;
    // Depths other than these four yield a stream of the header alone.
    const std::size_t perPixel = depth == 8 ? 1 : depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 0;
    const std::size_t pixels = std::size_t(bitmap->wWidth) * bitmap->wHeight * perPixel;
    auto stream = std::make_unique<std::uint8_t[]>(13 + pixels);
    CLittleEndian out(stream.get());
    // 3 + 1 + 1 + 2 + 2 + 4 bytes make the 13 of the header, and decodeRaw reads the fields at
    // these offsets.
    out.bytes("peg", 3).u8(bitmap->uFlags).u8(depth).u16(bitmap->wWidth).u16(bitmap->wHeight).u32(bitmap->dTransColor);
    if (pixels != 0) out.bytes(bitmap->pStart, pixels);
    length = static_cast<std::int32_t>(13 + pixels);
    return stream;
}

}  // namespace UIF
