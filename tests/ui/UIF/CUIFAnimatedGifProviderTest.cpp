// Animated GIFs on the kit's timer: what counts as animated, the tick arithmetic of the
// delays, the composed frames, the play/pause symbol, toggling and stopping; the bitmap
// watchers' list; and the colour rectangle provider.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFAnimatedGifProvider.h"
#include "ui/UIF/CUIFColorBitmapProvider.h"

using namespace uif_testing;
using image_streams::Frame;
using UIF::CUIFAnimatedGifProvider;

namespace {

// Entries 1 to 3 are the colours kRed, kGreen and kBlue, so a test can tell from a pixel which
// image it sees. The two lists must stay in step.
const std::vector<GifColorType> kPalette = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
const COLORVAL kRed = PegRGB(200, 0, 0), kGreen = PegRGB(0, 200, 0), kBlue = PegRGB(0, 0, 200);

// An animation of the size with one full image per delay (colour index i % 3 + 1).
Bytes animation(int width, int height, const std::vector<int>& delays)
{
    // A Frame holds x, y, width, height, delay, transparent index (-1 for none), its own colour
    // table (empty for the global one) and the colour indices row by row.
    std::vector<Frame> frames;
    // Image 0 is red, 1 green, 2 blue, and 3 is red again, so neighbouring images always differ.
    for (std::size_t i = 0; i < delays.size(); ++i)
        frames.push_back(Frame{0, 0, width, height, delays[i], -1, {}, Bytes(std::size_t(width) * height, std::uint8_t(i % 3 + 1))});
    return image_streams::gif(width, height, kPalette, frames);
}

class CUIFAnimatedGifProviderTest : public PictureTest {
protected:
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value; a failed load
    // is reported and the provider is still returned.
    MMU::CRcPtr<CUIFAnimatedGifProvider> load(const Bytes& gif)
    {
        MMU::CRcPtr<CUIFAnimatedGifProvider> provider(new CUIFAnimatedGifProvider);
        EXPECT_TRUE(provider->load(new Reader("gif", gif)));
        return provider;
    }
    // One tick of the host's 50 ms timer, its messages served.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // The tick and the serving go in pairs: the timer's messages must be handled before
            // the next tick, or the image index read afterwards would lag behind.
            queue->TimerTick();
            serve();
        }
    }
    // Copies the pixels, so a later tick that composes into the bitmap cannot change a result
    // already taken. The provider must have a bitmap, as there is no null check here.
    std::vector<COLORVAL> frameOf(UIF::IUIFBitmapProvider* provider)
    {
        const PegBitmap* frame = provider->getBitmap();
        return std::vector<COLORVAL>(frame->Pixels32(), frame->Pixels32() + std::size_t(frame->wWidth) * frame->wHeight);
    }
    // Symbols of 10 x 8: pause in blue, play in green.
    void addSymbols()
    {
        // The colours are pure BLUE and GREEN, which differ from the palette's kBlue and kGreen,
        // so a symbol pixel cannot be mistaken for a picture pixel.
        factory.pictures["pause_movie"] = {"png", plainPng(10, 8, BLUE)};
        factory.pictures["play_movie"] = {"png", plainPng(10, 8, GREEN)};
    }
    COLORVAL at(int x, int y) { return screen->GetDrawingRow(y)[x]; }
    void drawOn(PegThing& canvas, UIF::IUIFBitmapProvider* provider)
    {
        // The repaint comes first, so that the provider's picture lands on top of the canvas
        // instead of being painted over by it.
        redraw();
        canvas.BeginDraw();
        provider->draw(&canvas, UIF::CUIFAlignment(0, 0, 0, 0, false), 0, canvas.mReal, nullptr);
        canvas.EndDraw();
    }
};

}  // namespace

TEST_F(CUIFAnimatedGifProviderTest, AFirstDelayOfZeroIsNotAnimated)
{
    addSymbols();
    // Only the first delay is 0; the second is 5. It is the first one that decides, as the delays
    // test below has a 0 in third place and still animates.
    auto still = load(animation(140, 4, {0, 5}));
    EXPECT_FALSE(still->isAnimated());
    Watcher watcher;
    watcher.watch(still.get());
    // Watching a still picture makes no pair in the list, so there is nothing to notify or to stop
    // later.
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_FALSE(still->isRunning());
    peg_testing::Block canvas(PegRect(0, 0, 199, 49), WHITE);
    presentation->Add(&canvas);
    drawOn(canvas, still.get());
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(139 - 10 - 5 + 1, 0), kRed) << "no symbol";
    // The canvas lives on the stack, so it must leave the presentation before the test ends.
    presentation->Remove(&canvas, false);

    // A GIF87a has no delays at all.
    MMU::CRcPtr<CUIFAnimatedGifProvider> old(new CUIFAnimatedGifProvider);
    ASSERT_TRUE(old->load(new Reader("gif", image_streams::gif(2, 2, kPalette, {Frame{0, 0, 2, 2, 5, -1, {}, Bytes(4, 1)}}, false))));
    EXPECT_FALSE(old->isAnimated());
}

TEST_F(CUIFAnimatedGifProviderTest, DelaysBecomeWholeTicksOfFiftyMilliseconds)
{
    // GIF delays are in hundredths of a second, rounded up to ticks of 50 ms: 5 is 50 ms and one
    // tick, 6 is 60 ms and two ticks. Delays of 0 and 1 still take one tick, so a timer is never
    // set to zero.
    auto gif = load(animation(2, 2, {5, 6, 0, 1}));
    ASSERT_TRUE(gif->isAnimated());
    Watcher watcher;
    watcher.watch(gif.get());
    ASSERT_TRUE(gif->isRunning());
    // Each tick shows the frame composed before and decodes the next image, whose delay sets
    // the next expiry; after the last image one tick, then the first image again.
    const struct {
        std::int32_t ticks;
        // Index 4 is one past the last of the four images: it stands for the tick at the end,
        // before the animation returns to image 0.
        std::int32_t image;
    } steps[] = {{1, 0}, {2, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 0}};
    for (const auto& step : steps) {
        EXPECT_EQ(gif->getTimer()->lastTicks(), step.ticks) << "at image " << gif->getImageIndex();
        EXPECT_EQ(gif->getImageIndex(), step.image);
        // Starts at 1 so that the last tick of the step is left for the call after the loop. With
        // two ticks the body runs once and the index must not have moved yet.
        for (int i = 1; i < step.ticks; ++i) {
            tick();
            EXPECT_EQ(gif->getImageIndex(), step.image) << "not yet";
        }
        tick();
    }
    // The steps add up to 1 + 2 + 1 + 1 + 1 + 1 = 7 ticks.
    EXPECT_EQ(watcher.changes, 7) << "one change per tick";
}

TEST_F(CUIFAnimatedGifProviderTest, ImagesAreComposedWithTheirOffsetsTablesAndTransparency)
{
    const std::vector<GifColorType> local = {{1, 1, 1}, {9, 9, 9}, {7, 7, 7}, {5, 5, 5}};
    // The second image covers x 1 to 2 and y 1 to 2. Its indices {0, 1, 2, 0} leave (1,1) and
    // (2,2) as they were, put 9,9,9 at (2,1) and 7,7,7 at (1,2). The third is a single pixel at
    // (2,0) in entry 3 of the global table.
    const Bytes gif = image_streams::gif(3, 3, kPalette,
                                         {Frame{0, 0, 3, 3, 10, -1, {}, Bytes(9, 1)},
                                          Frame{1, 1, 2, 2, 10, 0, local, {0, 1, 2, 0}},
                                          Frame{2, 0, 1, 1, 10, -1, {}, {3}}});
    auto provider = load(gif);
    Watcher watcher;
    watcher.watch(provider.get());
    const COLORVAL r = kRed, n = PegRGB(9, 9, 9), s = PegRGB(7, 7, 7);
    EXPECT_EQ(frameOf(provider.get()), (std::vector<COLORVAL>{r, r, r, r, r, r, r, r, r}));
    // A delay of 10 is 100 ms, so each image takes two ticks.
    tick(2);
    EXPECT_EQ(frameOf(provider.get()), (std::vector<COLORVAL>{r, r, r, r, r, n, r, s, r})) << "its own table, index 0 transparent";
    tick(2);
    // Only the pixel at index 2 changes; what the second image drew stays, as each image is laid
    // over the result of those before it.
    EXPECT_EQ(frameOf(provider.get()), (std::vector<COLORVAL>{r, r, kBlue, r, r, n, r, s, r}));
    // After the end the animation starts over from the first image alone.
    tick(2);
    // The extra tick is the one past the last image. The first image then covers the whole frame
    // and nothing of the other two may be left.
    tick(1);
    EXPECT_EQ(frameOf(provider.get()), (std::vector<COLORVAL>{r, r, r, r, r, r, r, r, r}));
}

TEST_F(CUIFAnimatedGifProviderTest, LargeAnimationsShowPlayOrPauseAtTheirBottomRightCorner)
{
    addSymbols();
    peg_testing::Block canvas(PegRect(0, 0, 199, 149), WHITE);
    presentation->Add(&canvas);
    auto small = load(animation(100, 100, {5, 5}));
    Watcher watcher;
    drawOn(canvas, small.get());
    // The point (89,90) lies inside the place a symbol would take: x 100 - 1 - 10 - 5 = 84 to 93,
    // y 100 - 1 - 8 - 5 = 86 to 93.
    EXPECT_EQ(at(99 - 5 - 5, 99 - 5 - 4), kRed) << "no symbol up to 130 pixels";

    // One pixel above the limit in width only; the height of 20 does not keep the symbol away.
    auto wide = load(animation(131, 20, {5, 5}));
    watcher.watch(wide.get());
    drawOn(canvas, wide.get());
    // Running: pause, its top-left corner at (131 - 1 - 10 - 5, 20 - 1 - 8 - 5).
    EXPECT_EQ(at(115, 6), BLUE);
    // The pause symbol covers x 115 to 124 and y 6 to 13. This is its last pixel, and the two
    // checks after it are the picture just outside on the right and on the left.
    EXPECT_EQ(at(124, 13), BLUE);
    EXPECT_EQ(at(125, 13), kRed);
    EXPECT_EQ(at(114, 6), kRed);
    watcher.togglePlay(nullptr);
    EXPECT_FALSE(wide->isRunning());
    // The symbol is chosen when the picture is drawn, so the canvas has to be drawn again after
    // the toggle.
    drawOn(canvas, wide.get());
    EXPECT_EQ(at(115, 6), GREEN) << "paused: play";

    // Without the symbols the picture is drawn alone.
    factory.pictures.erase("play_movie");
    UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    UIF::IUIFBitmapStreamFactory::setInstance(&factory);
    presentation->Remove(&canvas, false);
}

TEST_F(CUIFAnimatedGifProviderTest, ATapTogglesUnlessTheWatcherRefusesPlayAndPause)
{
    addSymbols();
    auto gif = load(animation(140, 30, {5, 5, 5}));
    // The argument false makes this watcher refuse play and pause, as a background picture does.
    Watcher background(false);
    background.watch(gif.get());
    ASSERT_TRUE(gif->isRunning());
    background.togglePlay(nullptr);
    EXPECT_TRUE(gif->isRunning()) << "a background picture is not paused";
    tick();
    EXPECT_EQ(background.changes, 1) << "but it animates";
    peg_testing::Block canvas(PegRect(0, 0, 199, 49), WHITE);
    presentation->Add(&canvas);
    drawOn(canvas, gif.get());
    // After one tick the bitmap holds the second image, which is kGreen all over. The point
    // (124,16) is the top left corner of where a symbol would be.
    EXPECT_EQ(at(140 - 1 - 10 - 5, 30 - 1 - 8 - 5), kGreen) << "no symbol for it";
    presentation->Remove(&canvas, false);

    // The last listed watcher decides.
    Watcher widget;
    // This watcher joins after the background one and so takes over the answer for the same
    // provider. The background stays listed.
    widget.watch(gif.get());
    EXPECT_TRUE(UIF::IUIFBitmapCB::wantsPlayPauseFor(gif.get()));
    widget.togglePlay(nullptr);
    EXPECT_FALSE(gif->isRunning());
    EXPECT_EQ(widget.changes, 1) << "told that it paused";
    // Naming the provider toggles that one; null, as above, toggles what the watcher watches.
    widget.togglePlay(gif.get());
    ASSERT_TRUE(gif->isRunning());
    // Resuming sets the timer anew; the delay of 5 gives one tick.
    EXPECT_EQ(gif->getTimer()->lastTicks(), 1);
}

TEST_F(CUIFAnimatedGifProviderTest, WatchingTwiceAddsOnePairAndAnUnwatchedAnimationStopsAtTheNextTick)
{
    auto gif = load(animation(2, 2, {5, 5, 5}));
    Watcher watcher;
    watcher.watch(gif.get());
    // The second call must find the existing pair; a duplicate would count two changes for the
    // single tick below.
    watcher.watch(gif.get());
    tick();
    EXPECT_EQ(watcher.changes, 1);
    const std::int32_t image = gif->getImageIndex();
    // Null drops the watcher's pairs with all providers.
    watcher.unwatch(nullptr);
    EXPECT_FALSE(watcher.isWatching());
    // Leaving the list does not reach the timer. The animation finds out at its next tick that
    // nobody watches, stops there and does not advance its image.
    EXPECT_TRUE(gif->isRunning());
    tick();
    EXPECT_FALSE(gif->isRunning());
    EXPECT_EQ(gif->getImageIndex(), image);
    // Watching again starts it again.
    watcher.watch(gif.get());
    EXPECT_TRUE(gif->isRunning());
}

TEST_F(CUIFAnimatedGifProviderTest, AStreamedProviderHandsAGifToItsAnimatedDelegate)
{
    MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> provider(new UIF::CUIFStreamedBitmapProvider);
    ASSERT_TRUE(provider->loadFromReader(new Reader("gif", animation(3, 2, {5, 5}))));
    EXPECT_TRUE(provider->isAnimated());
    ASSERT_NE(provider->getBitmap(), nullptr);
    EXPECT_EQ(provider->getBitmap()->wWidth, 3);
    Watcher watcher;
    // The watcher is paired with the streamed provider and not with the delegate that runs the
    // timer, so a change has to be passed on from one to the other.
    watcher.watch(provider.get());
    // The frame has 3 x 2 = 6 pixels.
    EXPECT_EQ(frameOf(provider.get()), std::vector<COLORVAL>(6, kRed));
    tick();
    EXPECT_EQ(watcher.changes, 1) << "the owner's watchers hear the delegate";
    EXPECT_EQ(frameOf(provider.get()), std::vector<COLORVAL>(6, kGreen)) << "the next image, shown at the next tick";
    // Unloading also takes the provider out of the watchers' list, so the watcher holds no pair
    // with a provider that has nothing left to animate.
    provider->unload();
    EXPECT_FALSE(UIF::IUIFBitmapCB::isWatched(provider.get()));
    EXPECT_EQ(provider->getBitmap(), nullptr);
    EXPECT_FALSE(provider->isAnimated());
}

TEST_F(CUIFAnimatedGifProviderTest, BrokenGifsLoadNothingAndOpenNoWindow)
{
    const Bytes good = animation(4, 4, {5, 5});
    Bytes huge = good;
    // Offsets 6 and 8, after the signature of six bytes, hold the width and height of the logical
    // screen. At 65535 x 65535 the picture must be refused although the rest of the stream is
    // valid.
    image_streams::put16(huge, 6, 0xFFFF);
    image_streams::put16(huge, 8, 0xFFFF);
    Bytes badColourTable = good;
    // The top bit announces a global table and the low three bits its size, 2^(7+1) = 256 entries
    // of 3 bytes. The stream has a table of four, so the reader takes image data for colours and
    // runs out.
    badColourTable[10] = 0x87;  // a global table of 256 entries that the stream does not hold
    // The cut after 13 bytes leaves the signature of 6 and the screen descriptor of 7 with no
    // image after them.
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"empty", {}}, {"header only", Bytes(good.begin(), good.begin() + 13)}, {"cut in the first image", Bytes(good.begin(), good.begin() + 40)},
        {"huge", huge}, {"bad colour table", badColourTable}, {"not a gif", plainPng(2, 2, RED)},
    };
    for (const auto& c : cases) {
        MMU::CRcPtr<CUIFAnimatedGifProvider> gif(new CUIFAnimatedGifProvider);
        EXPECT_FALSE(gif->load(new Reader("gif", c.stream))) << c.name;
        EXPECT_EQ(gif->getBitmap(), nullptr) << c.name;
        EXPECT_FALSE(gif->isAnimated()) << c.name;
        MMU::CRcPtr<UIF::CUIFStreamedBitmapProvider> streamed(new UIF::CUIFStreamedBitmapProvider);
        // The same stream goes through the streamed provider as well, which must not keep a
        // half-loaded delegate. Each load gets a new Reader.
        EXPECT_FALSE(streamed->loadFromReader(new Reader("gif", c.stream))) << c.name;
        EXPECT_EQ(streamed->getBitmap(), nullptr) << c.name;
        // A broken picture fails by its return value alone, without a message on the screen.
        EXPECT_FALSE(windowShown()) << c.name;
    }
    // A null reader is refused like a broken stream.
    EXPECT_FALSE(MMU::CRcPtr<CUIFAnimatedGifProvider>(new CUIFAnimatedGifProvider)->load(nullptr));
    EXPECT_FALSE(CUIFAnimatedGifProvider::isLargeScreen());
}

namespace {

// An animated provider that counts what the watchers ask of it.
struct Animated : UIF::IUIFBitmapProvider {
    PegBitmap* getBitmap() override { return nullptr; }
    bool isAnimated() override { return animated; }
    void startAnimation(UIF::IUIFBitmapCB*) override { ++starts; }
    void toggleAnimation(UIF::IUIFBitmapCB*) override { ++toggles; }
    // Cleared for a provider that shall count as still; the list asks isAnimated before it makes a
    // pair.
    bool animated = true;
    int starts = 0;
    int toggles = 0;
};

}  // namespace

TEST(IUIFBitmapCBTest, TheListPairsWatchersWithProvidersInOrder)
{
    MMU::CRcPtr<Animated> a(new Animated), b(new Animated), still(new Animated);
    still->animated = false;
    std::vector<int> order;
    // The override replaces the counting in Watcher, so "changes" stays 0 here. Writing ids to one
    // shared log shows the order across watchers, which separate counters could not.
    struct Logging : Watcher {
        Logging(std::vector<int>& log, int id, bool playPause) : Watcher(playPause), log(log), id(id) {}
        void onBitmapChanged(UIF::IUIFBitmapProvider*) override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    Logging first(order, 1, true), second(order, 2, false);
    // Refused because the provider is still, so the first watcher is listed nowhere yet.
    first.watch(still.get());
    EXPECT_FALSE(first.isWatching());
    first.watch(a.get());
    first.watch(b.get());
    second.watch(a.get());
    EXPECT_EQ(a->starts, 2) << "once per watcher";
    EXPECT_FALSE(UIF::IUIFBitmapCB::wantsPlayPauseFor(a.get())) << "the last watcher answers";
    EXPECT_TRUE(UIF::IUIFBitmapCB::wantsPlayPauseFor(b.get()));
    // Without any watcher the answer is false.
    EXPECT_FALSE(UIF::IUIFBitmapCB::wantsPlayPauseFor(still.get()));
    EXPECT_TRUE(UIF::IUIFBitmapCB::notifyChanged(a.get()));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    first.togglePlay(nullptr);
    // Null toggles every provider of the first watcher: a once and b once. Naming b afterwards
    // brings b alone to 2.
    EXPECT_EQ(a->toggles + b->toggles, 2);
    first.togglePlay(b.get());
    EXPECT_EQ(b->toggles, 2);
    first.unwatch(a.get());
    // The pair with b is left after the one with a is gone.
    EXPECT_TRUE(first.isWatching());
    // Removes the provider's pairs from its own side, whoever watches it.
    UIF::IUIFBitmapCB::forgetProvider(b.get());
    EXPECT_FALSE(UIF::IUIFBitmapCB::isWatched(b.get()));
    {
        Logging passing(order, 3, true);
        passing.watch(b.get());
        EXPECT_TRUE(UIF::IUIFBitmapCB::isWatched(b.get()));
    }
    EXPECT_FALSE(UIF::IUIFBitmapCB::isWatched(b.get())) << "a destroyed watcher leaves the list";
    second.unwatch(nullptr);
    // Both pairs of a are gone by now, the first by unwatch(a) and the second by unwatch(nullptr),
    // and the result false says that nobody was told.
    EXPECT_FALSE(UIF::IUIFBitmapCB::notifyChanged(a.get()));
}

class CUIFColorBitmapProviderTest : public peg_testing::KitTest {};

TEST_F(CUIFColorBitmapProviderTest, TheFirstThingItIsDrawnOnGivesItsSize)
{
    MMU::CRcPtr<UIF::CUIFColorBitmapProvider> colour(
        new UIF::CUIFColorBitmapProvider(UIF::CUIFColor(0x00FF0000u), UIF::CUIFColor(0x000000FFu), UIF::CUIFAlignment()));
    EXPECT_EQ(colour->getBitmap(), nullptr);
    EXPECT_FALSE(colour->isAnimated());
    peg_testing::Block first(PegRect(10, 10, 109, 49), WHITE), second(PegRect(200, 10, 399, 209), WHITE);
    presentation->Add(&first);
    presentation->Add(&second);
    redraw();
    first.BeginDraw();
    colour->draw(&first, UIF::CUIFAlignment(), 0, first.mReal, nullptr);
    first.EndDraw();
    // The rectangle keeps 3 pixels from each edge: the block is 100 x 40, which leaves 94 x 34,
    // and its corner lies at 10 + 3 = 13. So (12,12) is still the block, (13,13) the frame and
    // (14,14) the fill.
    EXPECT_EQ(colour->getWidth(), 94);
    EXPECT_EQ(colour->getHeight(), 34);
    EXPECT_EQ(screen->GetDrawingRow(13)[13], BLUE) << "the frame";
    EXPECT_EQ(screen->GetDrawingRow(14)[14], RED) << "the fill";
    EXPECT_EQ(screen->GetDrawingRow(12)[12], WHITE);
    second.BeginDraw();
    // This block is 200 x 200, but the size was fixed by the first draw.
    colour->draw(&second, UIF::CUIFAlignment(), 0, second.mReal, nullptr);
    second.EndDraw();
    EXPECT_EQ(colour->getWidth(), 94) << "kept";

    // A colour that is not shown is left out.
    MMU::CRcPtr<UIF::CUIFColorBitmapProvider> frameOnly(
        new UIF::CUIFColorBitmapProvider(UIF::CUIFColor(false), UIF::CUIFColor(0x000000FFu), UIF::CUIFAlignment()));
    // Repaints the second block, so that the rectangle drawn on it before cannot pass for the
    // result of this one.
    redraw();
    second.BeginDraw();
    frameOnly->draw(&second, UIF::CUIFAlignment(), 0, second.mReal, nullptr);
    second.EndDraw();
    EXPECT_EQ(screen->GetDrawingRow(13)[203], BLUE);
    // The point is well inside the frame, where a fill would show.
    EXPECT_EQ(screen->GetDrawingRow(100)[300], WHITE);
    presentation->Remove(&first, false);
    presentation->Remove(&second, false);
}
