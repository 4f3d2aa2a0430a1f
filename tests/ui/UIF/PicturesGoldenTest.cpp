// Pictures drawn on the kit's screen, compared with a golden dump: a raw picture with its
// transparent white in the draw modes plain, shadowed, greyed and tiled, a colour rectangle,
// and a large animation with its play symbol, before and after one tick.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFColorBitmapProvider.h"
#include "ui/UIF/CUIFStreamedBitmapProvider.h"

using namespace uif_testing;
using image_streams::Frame;

namespace {

// 16 x 16, 24 bits: white (transparent) with a red left column and a blue diagonal band.
Bytes rawPicture()
{
    Bytes out = {'p', 'e', 'g', 0, 24, 16, 0, 16, 0, 0, 0, 0, 0};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool band = std::abs(x - y) <= 2;
            const Bytes pixel = x == 0 ? Bytes{220, 30, 30} : band ? Bytes{30, 60, 220} : Bytes{255, 255, 255};
            out.insert(out.end(), pixel.begin(), pixel.end());
        }
    }
    return out;
}

class PicturesGoldenTest : public PictureTest {};

}  // namespace

TEST_F(PicturesGoldenTest, DrawModesColourRectangleAndAnimationSymbol)
{
    factory.pictures["play_movie"] = {"png", plainPng(12, 12, PegRGB(0, 160, 0))};
    factory.pictures["pause_movie"] = {"png", plainPng(12, 12, PegRGB(0, 0, 160))};
    const Bytes picture = rawPicture();
    MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> raw(new UIF::CUIFStreamedBitmapProvider);
    raw->setRawData(picture.data(), std::int32_t(picture.size()));
    MMU::CRcPtr<UIF::CUIFColorBitmapProvider> colour(
        new UIF::CUIFColorBitmapProvider(UIF::CUIFColor(230, 200, 40), UIF::CUIFColor(0, 0, 0), UIF::CUIFAlignment()));
    const std::vector<GifColorType> palette = {{0, 0, 0}, {250, 120, 0}, {0, 120, 250}, {255, 255, 255}};
    const Bytes gif = image_streams::gif(140, 40, palette,
                                         {Frame{0, 0, 140, 40, 5, -1, {}, Bytes(140 * 40, 1)},
                                          Frame{20, 10, 30, 20, 5, -1, {}, Bytes(30 * 20, 2)}});
    MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> animation(new UIF::CUIFStreamedBitmapProvider);
    ASSERT_TRUE(animation->loadFromReader(new Reader("gif", gif)));

    peg_testing::Block canvas(PegRect(0, 0, 299, 99), PegRGB(200, 200, 200));
    peg_testing::Block tiles(PegRect(100, 4, 140, 44), PegRGB(200, 200, 200));
    peg_testing::Block box(PegRect(4, 50, 63, 89), PegRGB(200, 200, 200));
    canvas.Add(&tiles);
    canvas.Add(&box);
    presentation->Add(&canvas);
    Watcher watcher;
    const auto drawAll = [&] {
        redraw();
        canvas.BeginDraw();
        for (int mode = 0; mode < 3; ++mode)
            raw->draw(&canvas, UIF::CUIFAlignment(0, 0, 0, 0, false), mode, PegRect::Sized(4 + 24 * mode, 4, 20, 20), nullptr);
        raw->draw(&tiles, UIF::CUIFAlignment(), 3, tiles.mReal, nullptr);
        colour->draw(&box, UIF::CUIFAlignment(), 0, box.mReal, nullptr);
        animation->draw(&canvas, UIF::CUIFAlignment(0, 0, 0, 0, false), 0, PegRect(150, 50, 299, 99), nullptr);
        watcher.watch(animation.get());
        canvas.EndDraw();
    };
    drawAll();
    EXPECT_TRUE(testing_support::matchesGolden(screen->GetDrawingRow(0), 300, 100, kWidth,
                                               testing_support::goldenFile("ui/UIF", "pictures")));
    // A tick later the second image is composed in and the symbol shows pause.
    queue->TimerTick();
    serve();
    drawAll();
    EXPECT_TRUE(testing_support::matchesGolden(screen->GetDrawingRow(0), 300, 100, kWidth,
                                               testing_support::goldenFile("ui/UIF", "pictures-playing")));
    presentation->Remove(&canvas, false);
    canvas.Remove(&tiles, false);
    canvas.Remove(&box, false);
}
