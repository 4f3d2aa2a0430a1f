// Named pictures: shared by name, decoded once from the factory, the placeholder and the
// fallback, the recently-used list, the bitmap pool's hooks and freeing everything.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFSimpleBitmapProvider.h"

using namespace uif_testing;
using UIF::CUIFLoadableBitmapProvider;
using Provider = MMU::CRcPtr<CUIFLoadableBitmapProvider>;

namespace {

// Checks bitmap providers that decode a named picture at its first use and keep it until memory is
// needed. SetUp registers three pictures of known size in the test factory, whose opened counts
// show how often each was decoded. The tests call getBitmap() to decode a picture and make it the
// most recently used, then let onOutOfMemory(), freeAll() or a nearly full pool take it away, and
// read the result from the trace lines. The list of providers is shared by the whole program, so
// tests compare counts with an earlier reading and find positions with rank().
class CUIFLoadableBitmapProviderTest : public PictureTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the pictures below are put into its factory.
        PictureTest::SetUp();
        // Pictures that other tests left listed hold nothing now.
        CUIFLoadableBitmapProvider::freeAll();
        // freeAll() leaves a redraw pending, so it is flushed here and a test starts with no
        // pending area.
        UIF::CUIFPendingArea::flushInvalidArea();
        // Pictures of 40,000 (100 x 100 x 4) and 400 bytes.
        factory.pictures["large"] = {"png", plainPng(100, 100, RED)};
        // The decoded size is what counts: 10 x 10 pixels of 4 bytes make 400, and the single
        // pixel of "other" takes 4 although its source has 24 bits.
        factory.pictures["small"] = {"png", plainPng(10, 10, BLUE)};
        factory.pictures["other"] = {"bmp", image_streams::bmp(1, 1, 24, 0, {}, {0, 255, 0, 0})};
    }
    // The position of the provider in the list, from the most recently used end.
    static int rank(const CUIFLoadableBitmapProvider* provider)
    {
        for (std::size_t i = 0; i < CUIFLoadableBitmapProvider::listedCount(); ++i) {
            if (CUIFLoadableBitmapProvider::listed(i) == provider) return int(i);
        }
        // -1 means that the provider is not in the list, which differs from being the least
        // recently used one.
        return -1;
    }
};

}  // namespace

TEST_F(CUIFLoadableBitmapProviderTest, GetOrCreateGivesOneListedProviderPerName)
{
    // Other providers may already be listed, so the test checks the change in the count and not
    // the count itself.
    const std::size_t before = CUIFLoadableBitmapProvider::listedCount();
    Provider a(CUIFLoadableBitmapProvider::getOrCreate("large"));
    Provider b(CUIFLoadableBitmapProvider::getOrCreate("large"));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(CUIFLoadableBitmapProvider::listedCount(), before + 1);
    EXPECT_EQ(rank(a.get()), 0);
    EXPECT_EQ(factory.opened["large"], 0) << "nothing is decoded before it is drawn";
    // A provider leaves the list with its last holder.
    a = nullptr;
    // Both a and b hold the same provider, so the count can only fall back after the second hold
    // is gone.
    b = nullptr;
    EXPECT_EQ(CUIFLoadableBitmapProvider::listedCount(), before);
}

TEST_F(CUIFLoadableBitmapProviderTest, ASecondProviderOfTheNameSharesTheDecodedPicture)
{
    Provider first(new CUIFLoadableBitmapProvider("large"));
    Provider second(new CUIFLoadableBitmapProvider("large"));
    Provider other(CUIFLoadableBitmapProvider::getOrCreate("small"));
    PegBitmap* picture = first->getBitmap();
    ASSERT_NE(picture, nullptr);
    // Using another picture moves "large" away from the front, so that its return to rank 0 below
    // must come from the call on second.
    other->getBitmap();
    EXPECT_EQ(rank(other.get()), 0);
    EXPECT_EQ(second->getBitmap(), picture);
    EXPECT_EQ(factory.opened["large"], 1);
    EXPECT_EQ(rank(first.get()), 0) << "the owner of the picture becomes the most recently used";
    // The second provider borrowed the picture and owns none, so it has no place in the list.
    EXPECT_EQ(rank(second.get()), -1);
    EXPECT_TRUE(hasLine("Load Image: large Size: 40000"));
}

TEST_F(CUIFLoadableBitmapProviderTest, AMissingPictureShowsThePlaceholderElseTheFallback)
{
    Provider missing(new CUIFLoadableBitmapProvider("nowhere"));
    // The factory has no such name, so the provider decodes the factory's placeholder, a green
    // picture 40 pixels wide.
    ASSERT_NE(missing->getBitmap(), nullptr);
    EXPECT_EQ(missing->getBitmap()->wWidth, 40);
    EXPECT_EQ(missing->getBitmap()->Pixels32()[0], GREEN);
    EXPECT_EQ(factory.notFound, (std::vector<std::string>{"nowhere"}));

    PegBitmap builtIn;
    builtIn.wWidth = 3;
    MMU::CRcPtr<UIF::CUIFSimpleBitmapProvider> fallback(new UIF::CUIFSimpleBitmapProvider(&builtIn));
    // These bytes are not a picture, so the placeholder cannot be decoded either and the provider
    // turns to its fallback.
    factory.placeholder = {'b', 'a', 'd', 0};
    Provider withFallback(new CUIFLoadableBitmapProvider("nowhere2", fallback.get()));
    EXPECT_EQ(withFallback->getBitmap(), &builtIn);
    // One hold is the test's and the other the provider's; the second ends when the provider goes.
    EXPECT_EQ(fallback->getRefCount(), 2) << "the provider holds its fallback";
    withFallback = nullptr;
    EXPECT_EQ(fallback->getRefCount(), 1);

    UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    // Without a factory and without a fallback there is no source left, so the result is null and
    // callers must be ready for it.
    Provider noFactory(new CUIFLoadableBitmapProvider("large"));
    EXPECT_EQ(noFactory->getBitmap(), nullptr);
}

TEST_F(CUIFLoadableBitmapProviderTest, TheOutOfMemoryHookFreesTheLeastRecentlyUsedPictureThatIsLargeEnough)
{
    Provider large(new CUIFLoadableBitmapProvider("large"));
    Provider small(new CUIFLoadableBitmapProvider("small"));
    Provider other(new CUIFLoadableBitmapProvider("other"));
    // The order of these calls sets the order of use, and so which picture the hook meets first.
    large->getBitmap();
    small->getBitmap();
    other->getBitmap();
    // From the least recently used end: large, small, other. Asked for 1000 bytes, the hook
    // frees large, the oldest that is big enough.
    ASSERT_TRUE(CUIFLoadableBitmapProvider::onOutOfMemory(1000));
    // freeBitmap() returns false when there is no picture to free, which shows that the hook took
    // this one.
    EXPECT_FALSE(large->freeBitmap()) << "already freed";
    EXPECT_TRUE(hasLine("Free Image: large Size: 40000"));
    // Nothing big enough is left: the oldest picture that exists goes.
    ASSERT_TRUE(CUIFLoadableBitmapProvider::onOutOfMemory(100000));
    EXPECT_TRUE(hasLine("Free Image: small Size: 400"));
    ASSERT_TRUE(CUIFLoadableBitmapProvider::onOutOfMemory(100000));
    EXPECT_TRUE(hasLine("Free Image: other Size: 4"));
    // All three pictures are gone, so even a request for one byte finds nothing to free.
    EXPECT_FALSE(CUIFLoadableBitmapProvider::onOutOfMemory(1));
    // Each decodes again at its next use.
    EXPECT_NE(large->getBitmap(), nullptr);
    EXPECT_EQ(factory.opened["large"], 2);
}

TEST_F(CUIFLoadableBitmapProviderTest, APinnedPictureIsNeverFreed)
{
    Provider large(new CUIFLoadableBitmapProvider("large"));
    Provider small(new CUIFLoadableBitmapProvider("small"));
    small->getBitmap();
    large->getBitmap();
    {
        const UIF::IUIFBitmapProvider::CPin pin(small->getBitmap());
        // A second pin on the same bitmap checks that pins may overlap.
        const UIF::IUIFBitmapProvider::CPin again(small->getBitmap());
        EXPECT_TRUE(CUIFLoadableBitmapProvider::onOutOfMemory(1));
        EXPECT_TRUE(hasLine("Free Image: large Size: 40000")) << "the older picture is pinned";
        // Small holds 400 bytes, more than enough for this request, so only the pins keep it from
        // being freed.
        EXPECT_FALSE(CUIFLoadableBitmapProvider::onOutOfMemory(1)) << "nothing else may go";
    }
    // Both pins ended with the block, and the same request that failed inside it now succeeds.
    EXPECT_FALSE(UIF::IUIFBitmapProvider::isPinned(small->getBitmap()));
    EXPECT_TRUE(CUIFLoadableBitmapProvider::onOutOfMemory(1));

    // A draw pins what it draws only while it runs.
    peg_testing::Block canvas(PegRect(0, 0, 9, 9), WHITE);
    canvas.BeginDraw();
    // The hook has just freed the picture, so the draw has to decode it again before it can pin
    // it.
    small->draw(&canvas, UIF::CUIFAlignment(), 0, canvas.mReal, nullptr);
    canvas.EndDraw();
    EXPECT_FALSE(UIF::IUIFBitmapProvider::isPinned(small->getBitmap()));
}

TEST_F(CUIFLoadableBitmapProviderTest, FreeAllKeepsTheProvidersAndRedrawsEverything)
{
    Provider large(CUIFLoadableBitmapProvider::getOrCreate("large"));
    Provider small(CUIFLoadableBitmapProvider::getOrCreate("small"));
    large->getBitmap();
    small->getBitmap();
    const std::size_t listed = CUIFLoadableBitmapProvider::listedCount();
    CUIFLoadableBitmapProvider::freeAll();
    // Only the decoded pictures go. The providers stay listed, so their holders remain valid.
    EXPECT_EQ(CUIFLoadableBitmapProvider::listedCount(), listed);
    EXPECT_TRUE(UIF::CUIFPendingArea::isPending());
    // The pending area spans the full screen width, because any widget may show one of the freed
    // pictures.
    EXPECT_EQ(UIF::CUIFPendingArea::getArea().Width(), kWidth);
    UIF::CUIFPendingArea::flushInvalidArea();
    EXPECT_NE(large->getBitmap(), nullptr);
    EXPECT_EQ(factory.opened["large"], 2);
    // Small has not been asked for again, so it was decoded just once: freeing does not reload
    // anything by itself.
    EXPECT_EQ(factory.opened["small"], 1);
}

TEST_F(CUIFLoadableBitmapProviderTest, ThePoolReportsThroughTheTraceHookAndAsksTheHookForRoom)
{
    Provider large(new CUIFLoadableBitmapProvider("large"));
    ASSERT_NE(large->getBitmap(), nullptr);
    EXPECT_TRUE(hasLine("BitmapPool: Allocated in pool: 40000"));
    large->freeResources();
    EXPECT_TRUE(hasLine("BitmapPool: Deallocated from pool: 40000"));

    // With the pool all but full, decoding a second picture frees the first.
    large->getBitmap();
    PegBitmapPool& pool = PegBitmapPool::Instance();
    // The filler leaves 20000 bytes free, half of the 40000 that the second picture needs. The
    // pool must therefore ask the hook, which gives up large.
    void* filler = pool.Allocate(PegBitmapPool::kPoolSize - pool.BytesInUse() - 20000);
    ASSERT_TRUE(pool.InPool(filler));
    Provider other(new CUIFLoadableBitmapProvider("large2"));
    // The name may be registered after the provider is built, since the factory is not asked
    // before getBitmap().
    factory.pictures["large2"] = factory.pictures["large"];
    ASSERT_NE(other->getBitmap(), nullptr);
    EXPECT_TRUE(hasLine("Free Image: large Size: 40000"));
    pool.Free(filler);
    UIF::traceChannel().resetLevel();
    // Heap lines are warnings and stay visible at the default level.
    CUIFLoadableBitmapProvider::onPoolTrace(PegBitmapPool::HeapAllocated, 12);
    CUIFLoadableBitmapProvider::onPoolTrace(PegBitmapPool::HeapFreed, 12);
    CUIFLoadableBitmapProvider::onPoolTrace(PegBitmapPool::PoolAllocated, 13);
    // 7 is not one of the events used above; the call only has to return without adding the line
    // looked for below.
    CUIFLoadableBitmapProvider::onPoolTrace(7, 13);
    const auto all = lines();
    EXPECT_NE(std::find(all.begin(), all.end(), "BitmapPool: Allocated in heap: 12"), all.end());
    // The line for freed heap memory carries no size, unlike the one for an allocation.
    EXPECT_NE(std::find(all.begin(), all.end(), "BitmapPool: Deallocated from heap"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "BitmapPool: Allocated in pool: 13"), all.end());
}

TEST(CUIFLoadableBitmapProviderDeathTest, ADamagedPoolIsAFailedCheck)
{
    // EXPECT_DEATH runs the call in a child process, so the abort does not end the test program.
    // The request for 0 bytes fails the check, and the doubled backslash makes the pattern match a
    // literal parenthesis.
    EXPECT_DEATH(CUIFLoadableBitmapProvider::onOutOfMemory(0), "Assertion failed! \\(.*CUIFLoadableBitmapProvider.cpp");
}
