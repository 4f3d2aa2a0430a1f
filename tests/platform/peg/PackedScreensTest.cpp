// The kit's 24-, 16- and 8-bit screens: a drawn colour becomes the nearest one the depth holds
// once the drawing pass ends, in the screen's own buffers and in the 32-bit one; pixel reads
// and captures give the packed values (the 8-bit capture with the palette but not its flag);
// the 8-bit screen follows a palette that is set.
#include <gtest/gtest.h>

#include <memory>

#include "platform/peg/L16Screen.h"
#include "platform/peg/L24Screen.h"
#include "platform/peg/L8Screen.h"
#include "platform/peg/PegThing.h"

namespace {

// Any depth other than 24 or 16 gives the 8-bit screen.
std::unique_ptr<LPackedScreen> packedScreen(int bits, const PegRect& rect)
{
    switch (bits) {
    case 24: return std::make_unique<L24Screen>(rect);
    case 16: return std::make_unique<L16Screen>(rect);
    default: return std::make_unique<L8Screen>(rect);
    }
}

// Fills a rectangle of the screen in one drawing pass.
void fill(PegScreen& screen, const PegRect& rect, COLORVAL color)
{
    PegThing thing(screen.Bounds());
    // The clip covers the whole screen, so the rectangle alone decides which pixels change.
    thing.mClip = screen.Bounds();
    screen.Invalidate(rect);
    screen.BeginDraw(&thing);
    screen.Rectangle(&thing, rect, PegColor(color, color, CF_FILL), 0);
    screen.EndDraw();
}

// One colour drawn at one depth: shown is what the 32-bit rows hold after rounding, packed is the
// pixel value in the screen's own format.
struct DepthCase {
    int bits;
    COLORVAL drawn;
    COLORVAL shown;
    std::uint32_t packed;
};

}  // namespace

TEST(PackedScreensTest, ADrawnColourBecomesTheNearestOneTheDepthHolds)
{
    // At 16 bits each channel has five bits: 5, 20 and 11 widen to 5*255/31 = 41, 20*255/31 = 164
    // and 11*255/31 = 90, fractions dropped. At 8 bits red 1 and green 4 of 7 give 36 and 145, and
    // blue 1 of 3 gives 85.
    const DepthCase cases[] = {
        {24, PegRGB(40, 160, 90), PegRGB(40, 160, 90), 0x28A05A},
        {16, PegRGB(40, 160, 90), PegRGB(41, 164, 90), (5u << 10) | (20u << 5) | 11u},
        // The default palette: three bits of red, three of green, two of blue.
        {8, PegRGB(40, 160, 90), PegRGB(36, 145, 85), (1u << 5) | (4u << 2) | 1u},
        {8, WHITE, WHITE, 255},
        {16, WHITE, WHITE, 0x7FFF},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.bits);
        const auto screen = packedScreen(c.bits, PegRect(0, 0, 99, 50));
        EXPECT_EQ(screen->BitsPerPixel(), c.bits);
        fill(*screen, PegRect(10, 10, 19, 19), c.drawn);
        EXPECT_EQ(screen->readPixel(15, 15), c.packed);
        EXPECT_EQ(screen->GetDrawingRow(15)[15], c.shown);
        EXPECT_EQ(screen->GetDisplayRow(15)[15], c.shown);
        const std::uint8_t* packed = screen->GetPackedDisplayRow(15) + 15 * screen->BytesPerPixel();
        std::uint32_t value = 0;
        // Packed pixels are stored low byte first: the 24-bit 0x28A05A lies in memory as 5A, A0,
        // 28.
        for (int b = 0; b < screen->BytesPerPixel(); ++b) value |= std::uint32_t(packed[b]) << (8 * b);
        EXPECT_EQ(value, c.packed);
        EXPECT_EQ(screen->readPixel(5, 5), screen->Pack(BLACK)) << "not drawn";
    }
}

TEST(PackedScreensTest, ACaptureHoldsThePackedPixelsOfTheDepth)
{
    for (const int bits : {24, 16, 8}) {
        SCOPED_TRACE(bits);
        const auto screen = packedScreen(bits, PegRect(0, 0, 99, 50));
        fill(*screen, PegRect(0, 0, 99, 50), PegRGB(200, 30, 30));
        // Rectangles include both corners, so this is the single pixel (2, 1). The capture starts
        // at (1, 1) and is 4 by 2, which puts that pixel at (1, 0) in it.
        fill(*screen, PegRect(2, 1, 2, 1), PegRGB(0, 0, 255));
        PegCapture capture;
        screen->Capture(&capture, PegRect(1, 1, 4, 2));
        ASSERT_TRUE(capture.IsValid());
        const PegBitmap& bitmap = *capture.Bitmap();
        EXPECT_EQ(bitmap.uBitsPix, bits);
        EXPECT_EQ(bitmap.wWidth, 4);
        EXPECT_EQ(bitmap.wHeight, 2);
        EXPECT_EQ(bitmap.uFlags, bits == 8 ? 0 : BMF_NATIVE) << "the 8-bit capture carries no palette flag";
        EXPECT_EQ(bitmap.pPalette != nullptr, bits == 8);
        const int bytes = bits / 8;
        ASSERT_EQ(bitmap.ByteSize(), std::size_t(4 * 2 * bytes));
        const auto at = [&](int x, int y) {
            std::uint32_t value = 0;
            // Rows follow each other without padding: at 24 bits a row takes 12 bytes and pixel
            // (3, 1) starts at byte (4 + 3) * 3 = 21.
            for (int b = 0; b < bytes; ++b) value |= std::uint32_t(bitmap.pStart[(y * 4 + x) * bytes + b]) << (8 * b);
            return value;
        };
        EXPECT_EQ(at(1, 0), screen->Pack(PegRGB(0, 0, 255)));
        EXPECT_EQ(at(0, 0), screen->Pack(PegRGB(200, 30, 30)));
        EXPECT_EQ(at(3, 1), screen->Pack(PegRGB(200, 30, 30)));
        if (bits == 8) {
            // Pure blue is an exact entry of the default palette, so looking the index up gives it
            // back unchanged.
            EXPECT_EQ(bitmap.pPalette[at(1, 0)], PegRGB(0, 0, 255));
        }
    }
}

TEST(PackedScreensTest, TheEightBitScreenTakesThePaletteThatIsSet)
{
    L8Screen screen(PegRect(0, 0, 49, 49));
    EXPECT_EQ(screen.PaletteEntriesInUse(), 256);
    const std::uint8_t greys[] = {0, 0, 0, 100, 100, 100, 200, 200, 200};
    // Arguments are the first entry, the number of entries and their red, green and blue bytes.
    // The count in use drops from 256 to 3.
    screen.setPalette(0, 3, greys);
    EXPECT_EQ(screen.PaletteEntriesInUse(), 3);
    const std::uint8_t red[] = {255, 0, 0};
    // Setting entry 9 alone raises the count to 10, as it reaches up to the last entry set.
    screen.setPalette(9, 1, red);
    EXPECT_EQ(screen.PaletteEntriesInUse(), 10);
    EXPECT_EQ(screen.GetPaletteColor(9), PegRGB(255, 0, 0));
    // Grey 100 at entry 1 is nearest, off by 10 in red and green and by nothing in blue. The later
    // fill is off by 5 in each channel from the red at entry 9.
    fill(screen, PegRect(0, 0, 9, 9), PegRGB(110, 90, 100));
    EXPECT_EQ(screen.readPixel(5, 5), 1u);
    EXPECT_EQ(screen.GetDrawingRow(5)[5], PegRGB(100, 100, 100));
    fill(screen, PegRect(0, 0, 9, 9), PegRGB(250, 5, 5));
    EXPECT_EQ(screen.readPixel(5, 5), 9u);
}
