// The bitmap pool: requests rounded to 4 bytes, the out-of-memory hook asked while it makes
// room, the heap as the last resort, every allocation and free reported to the trace hook.
#include <gtest/gtest.h>

#include <vector>

#include "platform/peg/PegBitmap.h"

namespace {

struct Hooks {
    static inline std::vector<std::pair<int, std::size_t>> traces;
    static inline std::vector<std::size_t> requests;
    static inline std::vector<void*> victims;  // what the hook frees, oldest first

    static bool outOfMemory(std::size_t size)
    {
        requests.push_back(size);
        if (victims.empty()) return false;
        PegBitmapPool::Instance().Free(victims.front());
        victims.erase(victims.begin());
        return true;
    }
    static void trace(int kind, std::size_t size) { traces.emplace_back(kind, size); }
};

class PegBitmapPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hooks::traces.clear();
        Hooks::requests.clear();
        Hooks::victims.clear();
        PegBitmapPool::Instance().SetHooks(Hooks::outOfMemory, Hooks::trace);
    }
    void TearDown() override { PegBitmapPool::Instance().SetHooks(nullptr, nullptr); }
};

}  // namespace

TEST_F(PegBitmapPoolTest, AFullPoolAsksItsHookUntilThereIsRoomAndThenTheHeap)
{
    PegBitmapPool& pool = PegBitmapPool::Instance();
    const std::size_t before = pool.BytesInUse();
    void* first = pool.Allocate(2000000);
    void* second = pool.Allocate(2000000);
    ASSERT_TRUE(pool.InPool(first));
    ASSERT_TRUE(pool.InPool(second));
    EXPECT_EQ(Hooks::traces.front(), std::make_pair(int(PegBitmapPool::PoolAllocated), std::size_t(2000000)));
    // A third does not fit: the hook frees the first, and the request is served by the pool.
    Hooks::victims = {first};
    void* third = pool.Allocate(1999999);
    EXPECT_EQ(Hooks::requests, (std::vector<std::size_t>{2000000})) << "the size rounded up to 4";
    EXPECT_TRUE(pool.InPool(third));
    // Nothing more to free: the heap serves.
    void* fourth = pool.Allocate(3000000);
    EXPECT_FALSE(pool.InPool(fourth));
    EXPECT_EQ(Hooks::traces.back(), std::make_pair(int(PegBitmapPool::HeapAllocated), std::size_t(3000000)));
    pool.Free(fourth);
    EXPECT_EQ(Hooks::traces.back().first, PegBitmapPool::HeapFreed);
    pool.Free(third);
    EXPECT_EQ(Hooks::traces.back().first, PegBitmapPool::PoolFreed);
    pool.Free(second);
    EXPECT_EQ(pool.BytesInUse(), before);
    // Freed neighbours merge: the whole room is there again.
    void* big = pool.Allocate(5000000);
    EXPECT_TRUE(pool.InPool(big));
    pool.Free(big);
}

TEST_F(PegBitmapPoolTest, AFreeOfABlockThePoolDoesNotKnowReportsDamage)
{
    PegBitmapPool& pool = PegBitmapPool::Instance();
    void* block = pool.Allocate(64);
    pool.Free(block);
    pool.Free(block);  // twice
    EXPECT_EQ(Hooks::requests, (std::vector<std::size_t>{0}));
}

TEST_F(PegBitmapPoolTest, BitmapsTakeTheirPixelsFromThePool)
{
    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(10, 5, 8);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(PegBitmapPool::Instance().InPool(bitmap->pStart));
    EXPECT_EQ(Hooks::traces.back(), std::make_pair(int(PegBitmapPool::PoolAllocated), std::size_t(52)));
    PegBitmapPool::DestroyBitmap(bitmap);
    EXPECT_EQ(PegBitmapPool::CreateBitmap(0, 5, 32), nullptr);
    EXPECT_EQ(PegBitmapPool::CreateBitmap(5, 5, 16), nullptr);
}
