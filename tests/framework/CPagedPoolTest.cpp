/*
 * Tests a pool that cuts fixed-size blocks out of 4096-byte pages, adds a page when the present
 * ones are full and keeps one empty page once everything is freed. The tests cover the block count
 * per page, page growth and release, random traffic checked against a list of live blocks, refused
 * frees and use by several threads. Death tests run the failing call in a child process, so the
 * pool in the test itself goes on unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "framework/MMU/CPagedPool.h"
#include "framework/TestSupport.h"

using MMU::CPagedPool;

namespace {

TEST(CPagedPoolTest, BlocksPerPageFollowThePageSizeCappedAt255)
{
    // The expected count is 4096 / blockSize rounded down, at most 255. Size 16 would give 256 and
    // is capped, 17 gives 240 and 304 gives 13.
    struct Case {
        std::uint32_t blockSize;
        std::uint32_t blocksPerPage;
    };
    for (const Case& c : {Case{1, 255}, Case{4, 255}, Case{8, 255}, Case{9, 255}, Case{16, 255},
                          Case{17, 240}, Case{64, 64}, Case{304, 13}, Case{2048, 2},
                          Case{4096, 1}}) {
        EXPECT_EQ(CPagedPool(c.blockSize).getBlocksPerPage(), c.blocksPerPage) << c.blockSize;
    }
}

TEST(CPagedPoolDeathTest, BlockSizeOutOfRangeIsAFailedCheck)
{
    EXPECT_DEATH(CPagedPool(0), "Assertion failed! \\(");
    EXPECT_DEATH(CPagedPool(4097), "Assertion failed! \\(");
}

TEST(CPagedPoolTest, The256thBlockOf8BytesOpensASecondPageAndFreeingKeepsOneFreePage)
{
    CPagedPool pool(8);
    std::vector<void*> blocks;
    // 255 blocks of 8 bytes fill the first page because of the cap, though 512 would fit by size.
    for (int i = 0; i < 255; ++i) blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.getPageCount(), 1u);
    blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.getPageCount(), 2u);
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), 256u);
    for (void* b : blocks) pool.free(b);
    EXPECT_EQ(pool.getPageCount(), 1u);
}

TEST(CPagedPoolTest, AnyFreeingOrderKeepsAtMostOneFreePage)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        CPagedPool pool(64);  // 64 blocks per page
        std::vector<void*> blocks;
        // 323 blocks fill five pages of 64 and put 3 on a sixth.
        for (int i = 0; i < 64 * 5 + 3; ++i) blocks.push_back(pool.allocate());
        EXPECT_EQ(pool.getPageCount(), 6u);
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (void* b : blocks) pool.free(b);
        EXPECT_EQ(pool.getPageCount(), 1u) << round;
    }
}

// Random traffic against a model: live blocks never overlap and keep their contents, and a
// page is only added when every page is full.
TEST(CPagedPoolTest, RandomTrafficKeepsBlocksApartAndPagesFew)
{
    constexpr std::uint32_t kSize = 24;
    CPagedPool pool(kSize);
    const std::uint32_t perPage = pool.getBlocksPerPage();
    std::mt19937 random(11);
    std::vector<std::pair<unsigned char*, unsigned char>> live;
    std::size_t peak = 0;
    for (int step = 0; step < 20'000; ++step) {
        // Allocating in about 55 of 100 steps lets the live set grow slowly while frees still hit
        // pages of every age.
        if (live.empty() || random() % 100 < 55) {
            auto* block = static_cast<unsigned char*>(pool.allocate());
            // The step's low byte fills the block, so a write through a neighbouring block shows
            // up when this one is checked before its free.
            const auto tag = static_cast<unsigned char>(step);
            std::memset(block, tag, kSize);
            live.emplace_back(block, tag);
            peak = std::max(peak, live.size());
        } else {
            const std::size_t i = random() % live.size();
            // The pair is copied, because live[i] is overwritten below while block and tag come
            // from it.
            auto [block, tag] = live[i];
            ASSERT_TRUE(std::all_of(block, block + kSize, [t = tag](unsigned char c) { return c == t; }));
            pool.free(block);
            // The last element fills the gap, which avoids shifting the rest and also works when i
            // is the last index.
            live[i] = live.back();
            live.pop_back();
        }
        // This is peak / perPage rounded up. With 170 blocks of 24 bytes per page, a peak of 170
        // allows 1 page and 171 allows 2. The first step always allocates, so peak - 1 cannot
        // wrap.
        ASSERT_LE(pool.getPageCount(), (peak - 1) / perPage + 1);
    }
    for (auto& [block, tag] : live) pool.free(block);
    EXPECT_EQ(pool.getPageCount(), 1u);
}

TEST(CPagedPoolDeathTest, ForeignMisplacedAndDoubleFreedBlocksAreFailedChecks)
{
    CPagedPool pool(16);
    int foreign = 0;
    EXPECT_DEATH(pool.free(&foreign), "Assertion failed! \\(");  // no pages yet
    auto* a = static_cast<char*>(pool.allocate());
    void* b = pool.allocate();
    EXPECT_DEATH(pool.free(&foreign), "Assertion failed! \\(");
    // The address lies inside a live block but not at its start.
    EXPECT_DEATH(pool.free(a + 3), "Assertion failed! \\(");
    pool.free(a);
    // b is still in use, so the page of a is not empty when a is freed again.
    EXPECT_DEATH(pool.free(a), "Assertion failed! \\(");
    pool.free(b);
    // A null pointer is accepted and ignored.
    pool.free(nullptr);
}

TEST(CPagedPoolDeathTest, DestroyingWithBlocksInUseIsAFailedCheck)
{
    EXPECT_DEATH(
        {
            CPagedPool pool(32);
            pool.allocate();
        },
        "Assertion failed! \\(");
}

TEST(CPagedPoolTest, ThreadsShareOnePool)
{
    CPagedPool pool(sizeof(int));
    runOnThreads(8, [&](int t) {
        std::vector<int*> mine;
        for (int i = 0; i < 5'000; ++i) {
            mine.push_back(static_cast<int*>(pool.allocate()));
            *mine.back() = t;
            // Every third allocation also frees the thread's oldest block, so frees and
            // allocations of different threads mix and blocks move between them.
            if (i % 3 == 2) {
                // A changed value would mean that another thread had been given the same block.
                EXPECT_EQ(*mine.front(), t);
                pool.free(mine.front());
                mine.erase(mine.begin());
            }
        }
        for (int* p : mine) {
            EXPECT_EQ(*p, t);
            pool.free(p);
        }
    });
    EXPECT_EQ(pool.getPageCount(), 1u);
}

}  // namespace
