// The image converters on streams made here: PNG with and without alpha, GIF frames with
// offsets, delays, local palettes and transparency decoded one per request, BMP in every depth;
// hostile streams (cut short, huge sizes, unsupported kinds) end in an error, never a crash.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/peg/PegBmpConvert.h"
#include "platform/peg/PegGifConvert.h"
#include "platform/peg/PegPngConvert.h"
#include "support/ImageStreams.h"

namespace {

using namespace image_streams;

// Feeds a converter from memory in blocks and records the notifications.
struct Feeder {
    // The state is static because the callback is a plain function that gets just the converter
    // and the note. One converter can be fed at a time, and attach() starts the state afresh for
    // it.
    static inline const Bytes* data = nullptr;
    static inline std::size_t position = 0;
    static inline std::size_t block = 32000;
    static inline std::vector<std::uint32_t> notes;

    static std::int32_t callback(PegImageConvert* c, std::uint32_t note)
    {
        notes.push_back(note);
        if (note & PIC_NEED_DATA) {
            // Returning 0 to a request for data tells the converter that the stream is over; this
            // is how the streams cut short come to their end.
            if (position >= data->size()) return 0;
            const std::size_t n = std::min(block, data->size() - position);
            // The position moves by what SendData says it took, not by what was offered, so bytes
            // left over are offered again with the next request.
            position += static_cast<std::size_t>(c->SendData(data->data() + position, static_cast<std::int32_t>(n)));
            return 1;
        }
        return note & (PIC_ERROR | PIC_DONE) ? 0 : 1;
    }
    static void attach(PegImageConvert& converter, const Bytes& bytes, std::size_t blockSize = 32000)
    {
        // Just the address is kept, so the stream must live as long as the converter reads from
        // it.
        data = &bytes;
        position = 0;
        block = blockSize;
        notes.clear();
        converter.SetDataCallback(callback);
    }
    // Compares whole values: a note that carried further bits beside the one asked for would not
    // be counted.
    static int count(std::uint32_t note) { return int(std::count(notes.begin(), notes.end(), note)); }
};

std::vector<COLORVAL> pixelsOf(const PegBitmap* bitmap)
{
    // Reads the pixels as 32-bit values, so the bitmap must already have that depth; an 8-bit GIF
    // frame has to go through ConvertImages() first.
    return std::vector<COLORVAL>(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(bitmap->wWidth) * bitmap->wHeight);
}

}  // namespace

TEST(PegConvertTest, APngDecodesToItsPixelsFedInAnyBlockSize)
{
    const COLORVAL source[6] = {RED, GREEN, BLUE, WHITE, BLACK, PegRGB(12, 34, 56)};
    Bytes png;
    ASSERT_TRUE(PegEncodePng(source, 3, 2, 3, png));
    // Blocks of 7 bytes split even the 8-byte PNG signature, so the decoder has to keep its state
    // from one block to the next.
    for (std::size_t block : {std::size_t(7), std::size_t(32000)}) {
        PegPngConvert converter;
        Feeder::attach(converter, png, block);
        ASSERT_EQ(converter.ReadImage(1), 1) << converter.GetErrorString();
        const PegBitmap* bitmap = converter.GetBitmapPointer(0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->uBitsPix, 32);
        EXPECT_EQ(pixelsOf(bitmap), std::vector<COLORVAL>(source, source + 6));
        EXPECT_FALSE(bitmap->HasTrans());
        EXPECT_EQ(Feeder::count(PIC_IMAGE_DONE), 1);
        EXPECT_EQ(converter.ReadImage(1), 0) << "one image per stream";
    }
}

TEST(PegConvertTest, APngWithAlphaIsBlendedOverWhiteAndMarkedTransparent)
{
    // Black at alpha 128 over white gives 255 - 128 = 127 in each channel. The pixel with alpha 0
    // becomes plain white, which is also the transparent colour, and the opaque one keeps its
    // values.
    const Bytes png = pngRGBA(3, 1, {0, 0, 0, 0, 0, 0, 0, 128, 200, 10, 10, 255});
    PegPngConvert converter;
    Feeder::attach(converter, png);
    ASSERT_EQ(converter.ReadImage(1), 1);
    const PegBitmap* bitmap = converter.GetBitmapPointer(0);
    EXPECT_EQ(pixelsOf(bitmap), (std::vector<COLORVAL>{WHITE, PegRGB(127, 127, 127), PegRGB(200, 10, 10)}));
    EXPECT_TRUE(bitmap->HasTrans());
    EXPECT_EQ(bitmap->dTransColor, WHITE);
}

TEST(PegConvertTest, GifFramesComeOnePerRequestWithTheirOffsetsDelaysPalettesAndTransparency)
{
    const std::vector<GifColorType> global = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::vector<GifColorType> local = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
    // A frame lists its x, y, width, height, delay, transparent index, own palette and pixel
    // indices. An index of -1 means no transparency, and an empty palette means that the global
    // one applies.
    const Bytes stream = gif(4, 4, global,
                             {Frame{0, 0, 4, 4, 10, -1, {}, std::vector<std::uint8_t>(16, 1)},
                              Frame{1, 2, 2, 2, 5, 3, local, {0, 3, 1, 2}},
                              Frame{3, 3, 1, 1, 0, -1, {}, {2}}});
    PegGifConvert converter;
    Feeder::attach(converter, stream, 5);
    ASSERT_EQ(converter.ReadImage(1), 1) << converter.GetErrorString();
    EXPECT_EQ(converter.ImageCount(), 1);
    EXPECT_TRUE(converter.Gif89Features());
    EXPECT_TRUE(converter.HasGlobalPalette());
    // The palette is a row of bytes, three to an entry, so byte 3 is the red of entry 1.
    EXPECT_EQ(converter.GlobalPalette()[3], 255);
    EXPECT_EQ(converter.ScreenWidth(), 4);
    ASSERT_EQ(converter.ReadImage(1), 1);
    EXPECT_EQ(converter.ImageCount(), 2);
    ASSERT_EQ(converter.ReadImage(1), 1);
    // After the third image the converter does not yet know that the stream is over. The next
    // request finds the end, returns 0 and sends PIC_DONE, without an error.
    EXPECT_EQ(Feeder::count(PIC_DONE), 0);
    EXPECT_EQ(converter.ReadImage(1), 0) << "the end";
    EXPECT_EQ(Feeder::count(PIC_DONE), 1);
    EXPECT_EQ(Feeder::count(PIC_IMAGE_DONE), 3);
    EXPECT_FALSE(converter.HasError());

    const PegGifInfo* second = converter.GetGifInfo(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->xOffset, 1);
    EXPECT_EQ(second->yOffset, 2);
    EXPECT_EQ(second->delay, 5);
    EXPECT_TRUE(second->hasTransparency);
    EXPECT_EQ(second->transparentIndex, 3);
    EXPECT_TRUE(second->hasLocalPalette);
    EXPECT_EQ(converter.GetGifInfo(0)->delay, 10);
    EXPECT_FALSE(converter.GetGifInfo(0)->hasTransparency);

    const PegBitmap* frame = converter.GetBitmapPointer(1);
    // Frames stay as 8-bit indices with their palette until ConvertImages() is called.
    ASSERT_EQ(frame->uBitsPix, 8);
    EXPECT_EQ(frame->pPalette[1], PegRGB(40, 50, 60)) << "its own colour table";
    EXPECT_TRUE(frame->HasTrans());
    converter.ConvertImages();
    // Fetched again, because the conversion changes the frame's depth. Indices 0, 3, 1, 2 become
    // colours from the local table, except that 3 is the transparent index and turns white instead
    // of its own (1, 2, 3).
    const PegBitmap* converted = converter.GetBitmapPointer(1);
    EXPECT_EQ(converted->uBitsPix, 32);
    EXPECT_EQ(pixelsOf(converted), (std::vector<COLORVAL>{PegRGB(10, 20, 30), WHITE, PegRGB(40, 50, 60), PegRGB(70, 80, 90)}));
    EXPECT_EQ(converted->dTransColor, WHITE);
    EXPECT_EQ(pixelsOf(converter.GetBitmapPointer(0)), std::vector<COLORVAL>(16, RED));
}

TEST(PegConvertTest, AGif87WithoutControlBlocksHasNoGif89Features)
{
    const Bytes stream = gif(2, 1, {{0, 0, 0}, {255, 255, 255}}, {Frame{0, 0, 2, 1, 0, -1, {}, {0, 1}}}, false);
    PegGifConvert converter;
    Feeder::attach(converter, stream);
    // More images are asked for than the stream has; the one found still counts as success.
    ASSERT_EQ(converter.ReadImage(100), 1);
    EXPECT_FALSE(converter.Gif89Features());
    EXPECT_EQ(converter.GetGifInfo(0)->delay, 0);
}

TEST(PegConvertTest, BmpsOfEveryDepthDecode)
{
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<COLORVAL> pixels;
    };
    // Four bytes to an entry, in the order blue, green, red and one unused, so 0, 0, 255, 0 is
    // red.
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // black, white, red, blue
    Bytes masks565(12, 0);
    // Masks for red, green and blue of 5, 6 and 5 bits. The pixel bytes 00 F8 read low byte first
    // as 0xF800, which is full red.
    put32(masks565, 0, 0xF800);
    put32(masks565, 4, 0x07E0);
    put32(masks565, 8, 0x001F);
    // In the 24-bit case a row is 6 bytes plus 2 of padding, and the first one stored is the
    // lower; the height of -2 marks rows stored from the top. Small depths start at the high bits:
    // 0x12 0x30 holds indices 1, 2, 3, and 0xA0 is 1010 0000, giving 1, 0, 1.
    const std::vector<Case> cases = {
        // Rows bottom-up, each padded to 4 bytes.
        {"24 bits", bmp(2, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
         {BLUE, WHITE, RED, GREEN}},
        {"8 bits top-down", bmp(2, -2, 8, 0, palette, {2, 3, 0, 0, 1, 0, 0, 0}), {RED, BLUE, WHITE, BLACK}},
        {"4 bits", bmp(3, 1, 4, 0, palette, {0x12, 0x30, 0, 0}), {WHITE, RED, BLUE}},
        {"1 bit", bmp(3, 1, 1, 0, palette, {0xA0, 0, 0, 0}), {WHITE, BLACK, WHITE}},
        {"16 bits 5-6-5", bmp(2, 1, 16, 3, masks565, {0x00, 0xF8, 0xE0, 0x07}), {RED, GREEN}},
        {"32 bits", bmp(1, 1, 32, 0, {}, {56, 34, 12, 0}), {PegRGB(12, 34, 56)}},
    };
    for (const Case& c : cases) {
        PegBmpConvert converter;
        // Three bytes at a time cut through header fields, palette entries and pixels alike.
        Feeder::attach(converter, c.stream, 3);
        ASSERT_EQ(converter.ReadImage(1), 1) << c.name << ": " << converter.GetErrorString();
        EXPECT_EQ(pixelsOf(converter.GetBitmapPointer(0)), c.pixels) << c.name;
    }
}

TEST(PegConvertTest, HostileStreamsEndInAReportedError)
{
    const COLORVAL pixel = RED;
    Bytes png;
    ASSERT_TRUE(PegEncodePng(&pixel, 1, 1, 1, png));
    Bytes hugePng = png;
    // IHDR width 100000, with its checksum mended so that only the size is wrong.
    put32(hugePng, 16, 0);
    // PNG numbers have their high byte first: 00 01 86 A0 is 100000.
    hugePng[16] = 0;
    hugePng[17] = 0x01;
    hugePng[18] = 0x86;
    hugePng[19] = 0xA0;
    // The checksum covers the 4 bytes of the chunk type and the 13 of its data, bytes 12 to 28,
    // and is stored right after them. Without mending it, the decoder could reject the stream for
    // the checksum and the size would go untested.
    const std::uint32_t crc = std::uint32_t(crc32(0, hugePng.data() + 12, 17));
    hugePng[29] = std::uint8_t(crc >> 24);
    hugePng[30] = std::uint8_t(crc >> 16);
    hugePng[31] = std::uint8_t(crc >> 8);
    hugePng[32] = std::uint8_t(crc);
    const Bytes goodGif = gif(8, 8, {{0, 0, 0}, {9, 9, 9}}, {Frame{0, 0, 8, 8, 0, -1, {}, std::vector<std::uint8_t>(64, 1)}});
    Bytes hugeGif = goodGif;
    // The screen's width and height follow the 6-byte GIF header. Together they claim 3.6 billion
    // pixels, while the frame itself stays 8 by 8.
    put16(hugeGif, 6, 60000);
    put16(hugeGif, 8, 60000);
    // A row is 3 bytes padded to 4, so the header promises 4,000,000 bytes of pixels and 4 are
    // there.
    Bytes bmpTall = bmp(1, 1000000, 24, 0, {}, {0, 0, 0, 0});
    struct Case {
        const char* name;
        int kind;  // 0 PNG, 1 GIF, 2 BMP
        Bytes stream;
    };
    // The streams fail at different stages: no data at all, a bad signature, sizes out of range,
    // kinds not supported, or pixels that run out. The 100 by 100 BMP, for one, needs 300 * 100 =
    // 30000 bytes and has 50.
    const std::vector<Case> cases = {
        {"empty PNG", 0, {}},
        {"PNG cut in half", 0, Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"PNG 100000 wide", 0, hugePng},
        {"not a PNG", 0, Bytes(100, 0x55)},
        {"empty GIF", 1, {}},
        {"GIF header only", 1, Bytes(goodGif.begin(), goodGif.begin() + 6)},
        {"GIF cut inside its image", 1, Bytes(goodGif.begin(), goodGif.end() - 8)},
        {"GIF 60000 x 60000", 1, hugeGif},
        {"empty BMP", 2, {}},
        {"BMP a million rows high", 2, bmpTall},
        {"BMP with pixels cut short", 2, bmp(100, 100, 24, 0, {}, Bytes(50, 0))},
        {"BMP run-length coded", 2, bmp(4, 4, 8, 1, Bytes(1024, 0), Bytes(16, 0))},
        {"BMP 0 wide", 2, bmp(0, 4, 24, 0, {}, Bytes(16, 0))},
        {"BMP of 7 bits", 2, bmp(1, 1, 7, 0, {}, Bytes(4, 0))},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PegImageConvert> converter;
        if (c.kind == 0) converter = std::make_unique<PegPngConvert>();
        if (c.kind == 1) converter = std::make_unique<PegGifConvert>();
        if (c.kind == 2) converter = std::make_unique<PegBmpConvert>();
        Feeder::attach(*converter, c.stream, 4096);
        EXPECT_EQ(converter->ReadImage(100), 0) << c.name;
        EXPECT_TRUE(converter->HasError()) << c.name;
        // The error is reported once, even though up to 100 images were asked for.
        EXPECT_EQ(Feeder::count(PIC_ERROR), 1) << c.name;
        // An image that was begun but not finished must not be handed out.
        EXPECT_EQ(converter->GetBitmapPointer(0), nullptr) << c.name;
    }
}

TEST(PegConvertTest, AGifCutAfterItsLastImageStillShowsThatImage)
{
    const Bytes whole = gif(2, 2, {{0, 0, 0}, {255, 255, 255}}, {Frame{0, 0, 2, 2, 3, -1, {}, {1, 0, 0, 1}}});
    // The trailer is a single byte, so the image data before it is whole. That is the difference
    // from the stream cut inside its image, which has to fail.
    const Bytes cut(whole.begin(), whole.end() - 1);  // without the trailer
    PegGifConvert converter;
    Feeder::attach(converter, cut);
    // Asking for five makes the converter read on past the one image and meet the missing trailer,
    // which it takes as a normal end.
    ASSERT_EQ(converter.ReadImage(5), 1);
    EXPECT_TRUE(converter.Ended());
    EXPECT_FALSE(converter.HasError());
}
