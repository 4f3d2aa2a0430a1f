// The image-stream encoders: BMP streams read back by SDL's own BMP loader, their sizes and
// palettes per depth, and raw streams decoded again by the provider.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "ui/UIF/CUIFStreamedBitmapProvider.h"

namespace {

using UIF::CUIFStreamedBitmapProvider;

// Reads four bytes, lowest first, whatever the byte order of the machine. Each byte is widened to
// unsigned before its shift, because a byte of 128 or more shifted by 24 would not fit a signed
// int.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A bitmap record over the test's own pixel bytes.
PegBitmap record(std::uint8_t depth, std::uint16_t width, std::uint16_t height, std::vector<std::uint8_t>& pixels)
{
    PegBitmap bitmap;
    bitmap.uBitsPix = depth;
    bitmap.wWidth = width;
    bitmap.wHeight = height;
    // The record borrows the vector's storage, so the vector must outlive it and must not be
    // resized while it is in use.
    bitmap.pStart = pixels.data();
    return bitmap;
}

TEST(CUIFStreamedBitmapEncodersTest, A32BitBitmapBecomesA24BitBmpThatAnotherDecoderReadsBack)
{
    // The six distinct colours fill 3 x 2 pixels, so swapped channels or a wrong row order would
    // change the list read back.
    const std::vector<COLORVAL> colours = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x00000000};
    std::vector<std::uint8_t> pixels(colours.size() * 4);
    std::memcpy(pixels.data(), colours.data(), pixels.size());
    const PegBitmap bitmap = record(32, 3, 2, pixels);
    std::int32_t length = 0;
    const auto stream = CUIFStreamedBitmapProvider::toBmpStream(&bitmap, length);
    ASSERT_NE(stream, nullptr);
    // The length is 3 bytes of tag, 54 of headers and two rows of 12: three pixels take 9 bytes,
    // padded to a multiple of 4.
    ASSERT_EQ(length, 81);
    // The stream's own tag comes first, directly followed by the signature of the BMP file.
    EXPECT_EQ(std::memcmp(stream.get(), "bmpBM", 5), 0);
    // Offsets within the file are shifted by the 3 tag bytes. The file size leaves the tag out: 54
    // + 24 = 78.
    EXPECT_EQ(le32(stream.get() + 3 + 2), 78u);    // file size
    EXPECT_EQ(le32(stream.get() + 3 + 34), 24u);   // image size
    EXPECT_EQ(stream[3 + 28], 24);                  // bit count

    // SDL gets the file without the tag. The final 1 makes the loader close the memory reader, so
    // only the surface has to be freed.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(stream.get() + 3, length - 3), 1);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    // This format gives 32-bit pixels with red, green and blue in the order of COLORVAL, so values
    // can be compared directly.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->w, 3);
    ASSERT_EQ(rgb->h, 2);
    std::vector<COLORVAL> read;
    for (int y = 0; y < 2; ++y) {
        // The pitch counts bytes and may exceed the row's pixels, so it is applied to the byte
        // pointer before the cast.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
        // The top byte carries no colour in this format and is masked off.
        for (int x = 0; x < 3; ++x) read.push_back(row[x] & 0xFFFFFF);
    }
    // Equality also proves the row order, as the rows of the file run from the bottom up.
    EXPECT_EQ(read, colours);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
}

TEST(CUIFStreamedBitmapEncodersTest, PaletteDepthsRowSizesAndTheColourTable)
{
    // The table holds three bytes per index, which splits into three bits of red, three of green
    // and two of blue. Index 224 has only the red bits set and 255 has all of them.
    const std::uint8_t* table = CUIFStreamedBitmapProvider::colorTable332();
    EXPECT_EQ(std::vector<std::uint8_t>(table + 3 * 255, table + 3 * 256), (std::vector<std::uint8_t>{255, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(table + 3 * 224, table + 3 * 225), (std::vector<std::uint8_t>{255, 0, 0}));

    // The record's depth and width are followed by the expected palette size, bit count and row
    // length. BMP has no common 2-bit form, so depth 2 is expected as 4 bits with 16 entries.
    struct Case {
        std::uint8_t depth;
        std::uint16_t width;
        std::uint32_t paletteEntries;
        std::uint32_t bitCount;
        std::int32_t paddedRow;
    };
    // Rows are padded to multiples of 4 bytes. Nine pixels at 4 bits need 5 bytes and take 8;
    // three at 24 bits need 9 and take 12.
    for (const Case& c : {Case{1, 9, 2, 1, 4}, Case{2, 5, 16, 4, 4}, Case{4, 9, 16, 4, 8}, Case{8, 5, 256, 8, 8},
                          Case{16, 3, 0, 16, 8}, Case{24, 3, 0, 24, 12}}) {
        // The cast makes the trace print the depth as a number, not as a character.
        SCOPED_TRACE(int(c.depth));
        // The buffer exceeds what any case reads. All its bytes are equal, so it does not matter
        // which row comes first in the file.
        std::vector<std::uint8_t> pixels(4096, 0xE4);  // 2-bit pixels 3, 2, 1, 0
        const PegBitmap bitmap = record(c.depth, c.width, 2, pixels);
        std::int32_t length = 0;
        const auto stream = CUIFStreamedBitmapProvider::toBmpStream(&bitmap, length);
        ASSERT_NE(stream, nullptr);
        const std::uint8_t* file = stream.get() + 3;
        EXPECT_EQ(stream[3 + 28], c.bitCount);
        EXPECT_EQ(le32(file + 46), c.paletteEntries);
        // The pixels start behind the headers and the palette of four bytes per entry; 16 entries
        // give 54 + 64 = 118.
        EXPECT_EQ(le32(file + 10), 54 + 4 * c.paletteEntries);
        EXPECT_EQ(le32(file + 34), std::uint32_t(2 * c.paddedRow));
        // For depth 1 this is 3 + 54 + 8 + 8 = 73.
        EXPECT_EQ(length, std::int32_t(3 + 54 + 4 * c.paletteEntries + 2 * c.paddedRow));
        if (c.depth == 8) {
            // Entry 1: blue 68, green 0, red 0.
            EXPECT_EQ(le32(file + 54 + 4), 68u);
        }
        if (c.depth == 2) {
            // Entries 4 to 15 are zero; a row holds (5 + 1) / 2 widened bytes, then padding.
            EXPECT_EQ(le32(file + 54 + 4 * 4), 0u);
            const std::uint8_t* row = file + 54 + 64;
            // One source byte 0xE4 widens to 0x32 and 0x10. The fifth pixel is 3 again, and the
            // low half of its byte shows the next source pixel, 2.
            EXPECT_EQ(std::vector<std::uint8_t>(row, row + 4), (std::vector<std::uint8_t>{0x32, 0x10, 0x32, 0x00}));
        }
    }
    std::vector<std::uint8_t> none(16);
    // Twelve bits is a depth the BMP encoder does not know, so it returns no stream at all.
    const PegBitmap odd = record(12, 2, 2, none);
    std::int32_t length = -1;
    EXPECT_EQ(CUIFStreamedBitmapProvider::toBmpStream(&odd, length), nullptr);
}

TEST(CUIFStreamedBitmapEncodersTest, RawStreamsCarryTheHeaderAndPixelsAndDecodeAgain)
{
    std::vector<std::uint8_t> sixteen(8, 0x11);
    std::int32_t length = 0;
    PegBitmap small = record(16, 2, 2, sixteen);
    small.uFlags = 0x10;
    small.dTransColor = 0x01020304;
    const auto stream16 = CUIFStreamedBitmapProvider::toRawStream(&small, length);
    // The header takes 13 bytes and the four 16-bit pixels take 8.
    ASSERT_EQ(length, 21);
    // After the tag come the flags, the depth, width and height in two bytes each, and the
    // transparent colour in four, all lowest byte first: 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(std::vector<std::uint8_t>(stream16.get(), stream16.get() + 13),
              (std::vector<std::uint8_t>{'p', 'e', 'g', 0x10, 16, 2, 0, 2, 0, 4, 3, 2, 1}));

    const std::vector<COLORVAL> colours = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0};
    std::vector<std::uint8_t> pixels(16);
    std::memcpy(pixels.data(), colours.data(), 16);
    const PegBitmap bitmap = record(32, 2, 2, pixels);
    const auto stream = CUIFStreamedBitmapProvider::toRawStream(&bitmap, length);
    // Four pixels of 4 bytes follow the 13-byte header.
    ASSERT_EQ(length, 29);
    CUIFStreamedBitmapProvider provider;
    // The encoder's output goes straight into the decoder, so both sides must agree on the
    // header's layout.
    ASSERT_TRUE(provider.initFromStream(stream.get(), length));
    const PegBitmap* decoded = provider.getBitmap();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<COLORVAL>(decoded->Pixels32(), decoded->Pixels32() + 4), colours);

    const PegBitmap odd = record(12, 2, 2, pixels);
    // Unlike the BMP encoder, the raw one still returns a stream for an unknown depth, but it
    // holds the 13 header bytes and no pixels.
    EXPECT_NE(CUIFStreamedBitmapProvider::toRawStream(&odd, length), nullptr);
    EXPECT_EQ(length, 13);
}

}  // namespace
