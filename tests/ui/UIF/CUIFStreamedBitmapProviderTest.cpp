// Decoding of tagged streams and of stream readers, the transparency rule, hostile streams,
// and the provider's draw modes on the kit's screen.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFSimpleBitmapProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

using namespace uif_testing;
using image_streams::Frame;
using UIF::CUIFStreamedBitmapProvider;

namespace {

// A raw stream: flags 0, the depth, the size, transparent colour 0, then the pixel bytes.
Bytes raw(int depth, int width, int height, const Bytes& pixels)
{
    // Width and height are split into low and high byte, so 5000 becomes 0x88, 0x13. The number of
    // pixel bytes is not checked against the size, which lets the tests build streams that are too
    // short. Pixels begin at offset 13.
    Bytes out = {'p', 'e', 'g', 0, std::uint8_t(depth), std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                 std::uint8_t(height >> 8), 0, 0, 0, 0};
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Copies the pixels as one run of width x height values, so the bitmap must be a decoded 32-bit
// one and not null. The width is widened first so that the product is computed as size_t.
std::vector<COLORVAL> pixelsOf(const PegBitmap* bitmap)
{
    return std::vector<COLORVAL>(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(bitmap->wWidth) * bitmap->wHeight);
}

// Each test gets a provider of its own, held by a counted pointer, on top of what the picture
// fixture offers.
class CUIFStreamedBitmapProviderTest : public PictureTest {
protected:
    MMU::CRcPtr<CUIFStreamedBitmapProvider> provider{new CUIFStreamedBitmapProvider};
};

}  // namespace

TEST_F(CUIFStreamedBitmapProviderTest, RawStreamsBecomeTrueColourWithTheirDepthsWhiteAsTransparentColour)
{
    // Low depths are widened by shifting, without filling the lower bits. At 8 bits 0xFF becomes 7
    // << 5 = 224 for red and green and 3 << 6 = 192 for blue. At 16 bits the bytes 0x00, 0xF8 form
    // 0xF800, whose red is 31 << 3 = 248, and full green is 63 << 2 = 252. The unknown depth 12 is
    // read like 8.
    const struct {
        int depth;
        Bytes pixels;
        COLORVAL expected, transparent;
    } cases[] = {
        {8, {0xFF}, PegRGB(224, 224, 192), PegRGB(224, 224, 192)},
        {8, {0x1C}, PegRGB(0, 224, 0), PegRGB(224, 224, 192)},
        {8, {0x03}, PegRGB(0, 0, 192), PegRGB(224, 224, 192)},
        {16, {0x00, 0xF8}, PegRGB(248, 0, 0), PegRGB(248, 252, 248)},
        {16, {0xE0, 0x07}, PegRGB(0, 252, 0), PegRGB(248, 252, 248)},
        {24, {1, 2, 3}, PegRGB(1, 2, 3), WHITE},
        {32, {0x44, 0x33, 0x22, 0x11}, 0x11223344, WHITE},
        {12, {0xE0}, PegRGB(224, 0, 0), PegRGB(224, 224, 192)},
    };
    for (const auto& c : cases) {
        const Bytes stream = raw(c.depth, 1, 1, c.pixels);
        // One provider serves all cases, so each call must replace the previous picture.
        ASSERT_TRUE(provider->initFromStream(stream.data(), std::int32_t(stream.size()))) << c.depth;
        const PegBitmap* bitmap = provider->getBitmap();
        ASSERT_NE(bitmap, nullptr);
        // Whatever the depth of the stream, the decoded picture has 32 bits per pixel.
        EXPECT_EQ(bitmap->uBitsPix, 32);
        EXPECT_EQ(bitmap->Pixels32()[0], c.expected) << c.depth;
        EXPECT_EQ(bitmap->dTransColor, c.transparent) << c.depth;
        // A raw stream counts as transparent although its flags byte is 0 here.
        EXPECT_TRUE(bitmap->HasTrans());
    }
}

TEST_F(CUIFStreamedBitmapProviderTest, PngGifAndBmpStreamsDecodeToTheirPixels)
{
    // Both pixels are opaque: red, then blue.
    const Bytes png = tagged("png", image_streams::pngRGBA(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}));
    // The four pixels are the palette indices 0 to 3, so the expected colours are the palette in
    // its order.
    const Bytes gif = tagged("gif", image_streams::gif(2, 2, {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}},
                                                        {Frame{0, 0, 2, 2, 0, -1, {}, {0, 1, 2, 3}}}));
    // A 24-bit BMP of two pixels (rows bottom-up, BGR, padded to 4 bytes).
    const Bytes bmp = tagged("bmp", image_streams::bmp(2, 1, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0}));
    // The streams are held by reference to the local variables above, which live until the end of
    // the test.
    const struct {
        const char* name;
        const Bytes& stream;
        std::vector<COLORVAL> pixels;
    } cases[] = {
        {"png", png, {RED, BLUE}},
        {"gif", gif, {BLACK, PegRGB(10, 20, 30), PegRGB(40, 50, 60), PegRGB(70, 80, 90)}},
        {"bmp", bmp, {RED, BLUE}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(provider->initFromStream(c.stream.data(), std::int32_t(c.stream.size()))) << c.name;
        EXPECT_EQ(pixelsOf(provider->getBitmap()), c.pixels) << c.name;
        // No transparent colour was set on the provider, so these formats stay opaque, in contrast
        // to raw streams.
        EXPECT_FALSE(provider->getBitmap()->HasTrans()) << c.name;
    }
}

TEST_F(CUIFStreamedBitmapProviderTest, OnlyASetTransparencyMakesAPictureTransparent)
{
    // A PNG with a transparent pixel: the kit marks it transparent, the provider clears that.
    const Bytes png = tagged("png", image_streams::pngRGBA(2, 1, {255, 0, 0, 255, 0, 0, 0, 0}));
    // This call only hands over the data; the picture is made by the following getBitmap.
    provider->setRawData(png.data(), std::int32_t(png.size()));
    ASSERT_NE(provider->getBitmap(), nullptr);
    EXPECT_FALSE(provider->getBitmap()->HasTrans());

    // The setting takes effect at the next decoding.
    provider->setTransparentIndex(255);
    // The picture already decoded keeps its state; only the new data below brings the setting into
    // effect.
    EXPECT_FALSE(provider->getBitmap()->HasTrans());
    provider->setRawData(png.data(), std::int32_t(png.size()));
    ASSERT_NE(provider->getBitmap(), nullptr);
    EXPECT_TRUE(provider->getBitmap()->HasTrans());
    EXPECT_EQ(provider->getBitmap()->dTransColor, WHITE);

    // The values 255 and 224 are taken as palette indices for white and red. Others, 0 included,
    // are used as the colour itself.
    const std::pair<std::uint32_t, std::uint32_t> indices[] = {{255, WHITE}, {224, RED}, {0x123456, 0x123456}, {0, 0}};
    for (const auto& [index, colour] : indices) {
        provider->setTransparentIndex(index);
        EXPECT_EQ(provider->getTransparentColor(), colour) << index;
    }
    provider->setTransparentColor(0, 255, 255);
    // Cyan comes back as a different value, so a caller that compares pixels must use the colour
    // read back, not the one it passed.
    EXPECT_EQ(provider->getTransparentColor(), 0xA0F0F5u) << "through the colour's substitution";
}

// The provider keeps the pointer it is given and decodes when a picture is asked for, so the
// caller's bytes must stay alive and in place for as long as it may decode.
TEST_F(CUIFStreamedBitmapProviderTest, RawDataIsDecodedOnFirstUseAndAFailureIsTriedAgain)
{
    Bytes stream = raw(24, 1, 1, {9, 9, 9});
    Bytes broken = {'x', 'y', 'z', 0, 0};
    provider->setRawData(broken.data(), std::int32_t(broken.size()));
    EXPECT_EQ(provider->getBitmap(), nullptr);
    // The second request must fail like the first, without handing out anything left over from the
    // failed attempt.
    EXPECT_EQ(provider->getBitmap(), nullptr);
    provider->setRawData(stream.data(), std::int32_t(stream.size()));
    ASSERT_NE(provider->getBitmap(), nullptr);
    EXPECT_TRUE(provider->freeBitmap());
    // The return value tells whether there was a picture to free, so a repeated call gives false.
    EXPECT_FALSE(provider->freeBitmap());
    // The data stays: the next request decodes again, now from the changed bytes.
    stream[13] = 7;
    ASSERT_NE(provider->getBitmap(), nullptr);
    // Offset 13 is the red byte of the only pixel. Seeing 7 there shows that the bytes were read
    // again and not taken from a copy.
    EXPECT_EQ(provider->getBitmap()->Pixels32()[0], PegRGB(7, 9, 9));
}

TEST_F(CUIFStreamedBitmapProviderTest, HostileStreamsGiveNoPictureNoWindowAndNoCrash)
{
    const Bytes png = image_streams::pngRGBA(4, 4, std::vector<std::uint8_t>(64, 200));
    // Cutting the file in half leaves a valid beginning whose data ends too early.
    Bytes cutPng = tagged("png", Bytes(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)));
    Bytes hugePng = tagged("png", png);
    image_streams::put32(hugePng, 3 + 16, 0x00FFFFFF);  // width in the header (its CRC now wrong too)
    Bytes corruptPng = tagged("png", png);
    // Tag, signature and header chunk take 3 + 8 + 25 = 36 bytes, so the damage starts behind them
    // and the declared size stays believable. The last 12 bytes, the length of an empty end chunk,
    // are spared too.
    for (std::size_t i = 40; i < corruptPng.size() - 12; ++i) corruptPng[i] ^= 0x5A;
    const Bytes gifBody = image_streams::gif(4, 4, {{0, 0, 0}, {255, 255, 255}}, {Frame{0, 0, 4, 4, 0, -1, {}, Bytes(16, 1)}});
    // Header, screen description and two palette entries take 6 + 7 + 6 = 19 bytes, so the cut
    // falls where the frame would begin.
    Bytes cutGif = tagged("gif", Bytes(gifBody.begin(), gifBody.begin() + 20));
    Bytes hugeGif = tagged("gif", gifBody);
    // Width and height stand at offsets 6 and 8 of a GIF; both become 65535.
    image_streams::put16(hugeGif, 3 + 6, 0xFFFF);
    image_streams::put16(hugeGif, 3 + 8, 0xFFFF);
    // A BMP that claims 100000 palette entries.
    Bytes badPalette = tagged("bmp", image_streams::bmp(1, 1, 8, 0, {0, 0, 0, 0}, {0, 0, 0, 0}));
    // The number of palette entries stands at offset 46 of a BMP.
    image_streams::put32(badPalette, 3 + 46, 100000);
    // The raw cases differ in what is wrong. A 4 x 4 picture at 24 bits needs 48 bytes and gets
    // 20, the huge one claims 65535 x 65535, the 5000 wide one has all its pixels and is refused
    // for its size, and the empty one has a width of 0.
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"three bytes", {'p', 'n', 'g'}},
        {"unknown tag", {'t', 'i', 'f', 1, 2, 3, 4}},
        {"raw header cut", {'p', 'e', 'g', 0, 8, 1, 0, 1, 0}},
        {"raw pixels cut", raw(24, 4, 4, Bytes(20, 1))},
        {"raw huge size", raw(32, 0xFFFF, 0xFFFF, Bytes(64, 1))},
        {"raw 5000 wide", raw(8, 5000, 1, Bytes(5000, 1))},
        {"raw empty", raw(8, 0, 4, {})},
        {"png cut", cutPng},
        {"png huge", hugePng},
        {"png corrupt", corruptPng},
        {"gif cut", cutGif},
        {"gif huge", hugeGif},
        {"bmp bad palette", badPalette},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(provider->initFromStream(c.stream.data(), std::int32_t(c.stream.size()))) << c.name;
        // A refused stream must leave no picture, neither a partial one nor one of an earlier
        // case.
        EXPECT_EQ(provider->getBitmap(), nullptr) << c.name;
        // Bad data must not open a window either.
        EXPECT_FALSE(windowShown()) << c.name;
    }
    // The failures are reported as text lines instead. The three dots are part of the expected
    // text.
    EXPECT_TRUE(hasLine("UIF::CUIFStreamedBitmapProvider::initFromStream(...)    invalid bitmap!!!"));
    EXPECT_TRUE(hasLine("The picture cannot be decoded: "));
}

TEST_F(CUIFStreamedBitmapProviderTest, ReadersAreReadInShortPiecesAndAlwaysDeleted)
{
    const Bytes png = plainPng(30, 20, PegRGB(1, 2, 3));
    // The reader sets this flag when it is destroyed. The provider takes over the reader it is
    // given, so the test never deletes one itself.
    bool deleted = false;
    // With pieces of 7 bytes the provider has to keep reading until the data ends, not stop after
    // one short read.
    ASSERT_TRUE(provider->loadFromReader(new Reader("png", png, 7, &deleted)));
    EXPECT_TRUE(deleted);
    ASSERT_NE(provider->getBitmap(), nullptr);
    EXPECT_EQ(provider->getBitmap()->wWidth, 30);
    // Index 599 is the last of 30 x 20 pixels, so the picture was read to its end.
    EXPECT_EQ(provider->getBitmap()->Pixels32()[599], PegRGB(1, 2, 3));

    // The data carries no tag here, since the reader names its type separately. The pixel is
    // stored as blue, green, red and one byte of padding.
    const Bytes bmp = image_streams::bmp(1, 1, 24, 0, {}, {3, 2, 1, 0});
    ASSERT_TRUE(provider->loadFromReader(new Reader("bmp", bmp)));
    EXPECT_EQ(provider->getBitmap()->Pixels32()[0], PegRGB(1, 2, 3));

    // The raw type "peg" is valid as a stream's tag but is refused from a reader, like an unknown
    // or an empty type.
    for (const char* type : {"tif", "peg", ""}) {
        deleted = false;
        EXPECT_FALSE(provider->loadFromReader(new Reader(type, png, 1 << 30, &deleted))) << type;
        EXPECT_TRUE(deleted) << type;
        // The picture loaded before the loop must be gone after a failed load.
        EXPECT_EQ(provider->getBitmap(), nullptr);
    }
    deleted = false;
    // Signature and header chunk of a PNG take 33 bytes, so 30 bytes end within the header. The
    // large piece size lets all data arrive in one read.
    EXPECT_FALSE(provider->loadFromReader(new Reader("png", Bytes(png.begin(), png.begin() + 30), 1 << 30, &deleted)));
    EXPECT_TRUE(deleted);
    // A null reader is refused without being used.
    EXPECT_FALSE(provider->loadFromReader(nullptr));
    EXPECT_FALSE(windowShown());
}

TEST_F(CUIFStreamedBitmapProviderTest, DrawModesPlainShadowGreyAndTiled)
{
    // A 16 x 16 picture: its left column red, the rest blue.
    std::vector<COLORVAL> pixels(256, BLUE);
    for (int y = 0; y < 16; ++y) pixels[std::size_t(y) * 16] = RED;
    Bytes png;
    ASSERT_TRUE(PegEncodePng(pixels.data(), 16, 16, 16, png));
    const Bytes stream = tagged("png", png);
    // The stream must stay alive while the drawing below goes on, as the provider decodes it only
    // when needed.
    provider->setRawData(stream.data(), std::int32_t(stream.size()));

    peg_testing::Block canvas(PegRect(0, 0, 199, 99), WHITE);
    presentation->Add(&canvas);
    // The redraw comes first and wipes out what the previous mode left on the canvas. The provider
    // then draws between the canvas's own begin and end calls.
    const auto drawWith = [&](std::int32_t mode, const PegRect& area) {
        redraw();
        canvas.BeginDraw();
        provider->draw(&canvas, UIF::CUIFAlignment(0, 0, 0, 0, false), mode, area, nullptr);
        canvas.EndDraw();
    };
    // Reads the screen itself, with the row chosen first and x counted in pixels.
    const auto at = [&](int x, int y) { return screen->GetDrawingRow(y)[x]; };

    drawWith(0, PegRect(10, 10, 50, 50));
    EXPECT_EQ(at(10, 10), RED);
    EXPECT_EQ(at(11, 10), BLUE);
    // The picture covers x from 10 to 25, so 26 is still canvas although the area reaches 50: mode
    // 0 neither stretches nor repeats.
    EXPECT_EQ(at(26, 10), WHITE);

    drawWith(2, PegRect(10, 10, 50, 50));
    // Only the column at x = 10 is red, so this pixel was blue before the conversion to grey.
    const COLORVAL grey = at(12, 12);
    EXPECT_NE(grey, BLUE);
    EXPECT_TRUE(PegRed(grey) == PegGreen(grey) && PegGreen(grey) == PegBlue(grey)) << std::hex << grey;

    drawWith(1, PegRect(10, 10, 50, 50));
    EXPECT_EQ(at(12, 12), BLUE);
    // The point lies two pixels beyond the picture's last column and row at 25, where only the
    // shadow can have coloured it.
    EXPECT_NE(at(27, 27), WHITE) << "the shadow lies under the picture, offset down and right";

    // Tiled from the area's top-left corner while x stays within the clip rectangle: the
    // canvas is cut at x = 50, 40 pixels right of the area's left edge.
    canvas.Resize(PegRect(0, 0, 50, 99));
    drawWith(3, PegRect(10, 10, 30, 30));
    // The tiles are 16 wide and start at 10, 26 and 42. The last one lies beyond the area's right
    // edge of 30, and y = 60 lies below its bottom, so the area sets only the starting corner.
    for (int x : {10, 26, 42}) EXPECT_EQ(at(x, 60), RED) << x;
    // The last column of the canvas is the ninth of the tile that starts at 42, so a tile may be
    // cut off.
    EXPECT_EQ(at(50, 60), BLUE);
    // The next tile would begin at 42 + 16 = 58 and show its red column here.
    EXPECT_NE(at(58, 60), RED) << "the clip rectangle ends the tiles";
    // The canvas is a local object and must leave the presentation before it is destroyed.
    presentation->Remove(&canvas, false);
}

TEST_F(CUIFStreamedBitmapProviderTest, ASimpleProviderLendsItsBitmapAndMapsPaletteWhiteAndRed)
{
    // The bitmaps are declared before the providers and so outlive them, which matters because a
    // provider works on the bitmap it is given and not on a copy.
    PegBitmap sixteen;
    sixteen.uBitsPix = 16;
    sixteen.dTransColor = 255;
    PegBitmap red = sixteen;
    red.dTransColor = 224;
    PegBitmap other = sixteen;
    other.uBitsPix = 32;
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> a(new UIF::CUIFSimpleBitmapProvider(&sixteen));
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> b(new UIF::CUIFSimpleBitmapProvider(&red));
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> c(new UIF::CUIFSimpleBitmapProvider(&other));
    // The constructor rewrites the transparent colour in the caller's bitmap: at 16 bits, 255
    // becomes white and 224 becomes red.
    EXPECT_EQ(sixteen.dTransColor, WHITE);
    EXPECT_EQ(red.dTransColor, RED);
    // At 32 bits the value is already a colour and stays as it is.
    EXPECT_EQ(other.dTransColor, 255u);
    EXPECT_EQ(a->getBitmap(), &sixteen);
    EXPECT_FALSE(a->isAnimated());
}
