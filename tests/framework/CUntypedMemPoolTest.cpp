/*
 * Exercises a fixed-size block pool that hands out blocks by index, falls back to the heap when it
 * runs empty, and reports low and empty states through hooks. A test takes blocks, gives them
 * back, and compares the pool's counts and indices with what the recorded hooks saw. The hook
 * records are static and so shared between pools, which is why loops over several pools clear
 * them. Further tests move blocks between threads, let a thread outlive a pool, and route a
 * class's new and delete through a pool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "framework/MMU/CUntypedMemPool.h"
#include "framework/MMU/ClassPool.h"
#include "framework/PoolHooks.h"
#include "framework/TestSupport.h"
#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"

using MMU::CUntypedMemPool;

namespace {

// Members are destroyed in reverse order, so the hooks go before the OS service, and both outlive
// the pools, which are locals of the test bodies.
class CUntypedMemPoolTest : public ::testing::Test {
protected:
    ScopedOSService service;
    RecordedPoolHooks hooks;

    // Returns the blocks in the order they were handed out, which the order checks rely on. Asking
    // for more than the pool holds puts heap blocks at the end.
    static std::vector<void*> take(CUntypedMemPool& pool, int n)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < n; ++i) blocks.push_back(pool.allocate());
        return blocks;
    }
    // Heap blocks may be in the list too, since free tells them from pool blocks itself.
    static void giveBack(CUntypedMemPool& pool, const std::vector<void*>& blocks)
    {
        for (void* b : blocks) pool.free(b);
    }
};
using CUntypedMemPoolDeathTest = CUntypedMemPoolTest;

// With 8 blocks the mark is 2. The hook fires once when an allocation leaves 2 free and stays
// quiet at 1 and 0. Going back above the mark is noticed by the next allocation, not by the frees:
// four frees give 4 free, and the allocation after them reports 3.
TEST_F(CUntypedMemPoolTest, LowHookFiresOnReachingTheMarkAndOnLeavingIt)
{
    CUntypedMemPool pool(8, 16, "evTest");
    std::vector<void*> blocks = take(pool, 5);
    EXPECT_TRUE(RecordedPoolHooks::lows().empty());
    blocks.push_back(pool.allocate());  // leaves 2 free: the low mark of 8 blocks
    ASSERT_EQ(RecordedPoolHooks::lows().size(), 1u);
    EXPECT_EQ(RecordedPoolHooks::lows()[0].text, "evTest");
    EXPECT_EQ(RecordedPoolHooks::lows()[0].number, 2);
    blocks.push_back(pool.allocate());  // 1 free
    blocks.push_back(pool.allocate());  // 0 free
    EXPECT_EQ(RecordedPoolHooks::lows().size(), 1u);
    for (int i = 0; i < 4; ++i) {
        pool.free(blocks.back());
        blocks.pop_back();
    }
    EXPECT_EQ(RecordedPoolHooks::lows().size(), 1u);  // frees report nothing
    blocks.push_back(pool.allocate());             // leaves 3 free: above the mark again
    ASSERT_EQ(RecordedPoolHooks::lows().size(), 2u);
    EXPECT_EQ(RecordedPoolHooks::lows()[1].number, 3);
    giveBack(pool, blocks);
}

// Four fifths are rounded down before they are subtracted: for 8 blocks 32 / 5 = 6, which leaves
// 2; for 4 blocks 16 / 5 = 3, which leaves 1.
TEST_F(CUntypedMemPoolTest, LowMarkIsTheCountLessFourFifths)
{
    struct Case {
        std::uint32_t count;
        std::int32_t lowMark;
    };
    for (const Case& c : {Case{8, 2}, Case{5000, 1000}, Case{10, 2}, Case{4, 1}, Case{5, 1}}) {
        // Without this the report from the previous count would end the loop below before it takes
        // a block.
        RecordedPoolHooks::lows().clear();
        CUntypedMemPool pool(c.count, 4, "pool");
        std::vector<void*> blocks;
        while (RecordedPoolHooks::lows().empty()) blocks.push_back(pool.allocate());
        EXPECT_EQ(RecordedPoolHooks::lows()[0].number, c.lowMark) << c.count;
        EXPECT_EQ(pool.getFreeCount(), static_cast<std::uint32_t>(c.lowMark)) << c.count;
        giveBack(pool, blocks);
    }
}

TEST_F(CUntypedMemPoolTest, EmptyPoolReportsOnceAndFallsBackToZeroFilledHeapBlocks)
{
    CUntypedMemPool pool(8, 24, "evBurst");
    std::vector<void*> blocks = take(pool, 8);
    // Marks the pool's own blocks, so that a ninth block taken from among them could not pass the
    // zero check below.
    for (void* b : blocks) std::memset(b, 0xEE, 24);
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());

    auto* ninth = static_cast<unsigned char*>(pool.allocate());
    // Taking the eighth block left the pool at 0 without a report; it is the first request beyond
    // it that counts as running empty.
    ASSERT_EQ(RecordedPoolHooks::empties().size(), 1u);
    EXPECT_EQ(RecordedPoolHooks::empties()[0].text, "evBurst");
    EXPECT_EQ(RecordedPoolHooks::empties()[0].number, 0);
    EXPECT_EQ(pool.indexOf(ninth), CUntypedMemPool::kNoIndex);  // from the heap
    EXPECT_TRUE(std::all_of(ninth, ninth + 24, [](unsigned char c) { return c == 0; }));

    void* tenth = pool.allocate();
    EXPECT_EQ(RecordedPoolHooks::empties().size(), 1u);
    EXPECT_EQ(pool.indexOf(tenth), CUntypedMemPool::kNoIndex);
    pool.free(ninth);
    pool.free(tenth);
    EXPECT_EQ(pool.getFreeCount(), 0u);  // heap blocks do not enter the pool
    giveBack(pool, blocks);
    EXPECT_EQ(pool.getFreeCount(), 8u);

    blocks = take(pool, 9);  // a later exhaustion falls back silently
    EXPECT_EQ(RecordedPoolHooks::empties().size(), 1u);
    giveBack(pool, blocks);
}

TEST_F(CUntypedMemPoolTest, PoolBlocksAreNotClearedWhenHandedOutAgain)
{
    CUntypedMemPool pool(2, 8, "pool");
    void* block = pool.allocate();
    EXPECT_EQ(*static_cast<unsigned char*>(block), 0);  // fresh storage is zero
    std::memset(block, 0x42, 8);
    pool.free(block);
    // The freed block queues behind the one not used yet, so that one comes first and the block
    // with the old contents second.
    void* other = pool.allocate();
    void* again = pool.allocate();
    EXPECT_EQ(again, block);
    EXPECT_EQ(*static_cast<unsigned char*>(again), 0x42);
    pool.free(other);
    pool.free(again);
}

#if !defined(QEL_SANITIZED)
// Resident pages of [begin, begin + size) (whole pages inside it).
std::size_t residentPages(const void* begin, std::size_t size)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds the start up to a page boundary, as mincore requires: with 4096-byte pages 0x1010
    // becomes 0x2000. The division below drops a partial page at the end.
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::size_t pages = (reinterpret_cast<std::uintptr_t>(begin) + size - from) / page;
    std::vector<unsigned char> marks(pages);
    // On failure every page counts as resident, so the upper limit in the test below fails instead
    // of passing unnoticed.
    if (::mincore(reinterpret_cast<void*>(from), pages * page, marks.data()) != 0) return pages;
    // Only the lowest bit of a mincore byte says whether the page is resident.
    return static_cast<std::size_t>(std::count_if(marks.begin(), marks.end(), [](unsigned char m) { return m & 1; }));
}

// A large pool costs address space, not memory, until its blocks are used; all of them are
// there and cleared.
TEST_F(CUntypedMemPoolTest, StorageBecomesResidentAsBlocksAreUsed)
{
    constexpr std::uint32_t kCount = 4000;
    constexpr std::uint32_t kSize = 2048;
    CUntypedMemPool pool(kCount, kSize, "large");
    void* first = pool.getBlock(0);
    // The blocks take 4000 * 2048 = 8,192,000 bytes, or 2000 pages of 4096; the limit of 16 leaves
    // room for the few pages that setting up may touch.
    EXPECT_LE(residentPages(first, std::size_t{kCount} * kSize), 16u);
    std::vector<void*> blocks = take(pool, kCount);
    EXPECT_EQ(pool.getFreeCount(), 0u);
    for (void* block : blocks) {
        EXPECT_NE(pool.indexOf(block), CUntypedMemPool::kNoIndex);
        // Read before the memset, so it sees the storage as the pool delivers it.
        EXPECT_EQ(static_cast<unsigned char*>(block)[kSize - 1], 0);
        std::memset(block, 1, kSize);
    }
    // One page less than 2000, because storage that does not start on a page boundary holds only
    // 1999 whole pages.
    EXPECT_GE(residentPages(first, std::size_t{kCount} * kSize), std::size_t{kCount} * kSize / 4096 - 1);
    giveBack(pool, blocks);
}
#endif

TEST_F(CUntypedMemPoolTest, EmptyPoolWithoutHookFallsBackAndReportsOnceAHookIsInstalled)
{
    // Takes out the hook that the fixture's member installed.
    MMU::CUntypedMemPool::setEmptyHook(nullptr);
    testing_support::FakeTraceController traces;
    TCSI::setTraceController(&traces);
    CUntypedMemPool pool(2, 8, "pool");
    std::vector<void*> blocks;
    // Two of the four requests find the pool empty, yet the expected output has a single line.
    const std::string out = testing_support::captureStdout([&] { blocks = take(pool, 4); });  // the process goes on
    EXPECT_EQ(pool.indexOf(blocks[2]), CUntypedMemPool::kNoIndex);
    EXPECT_EQ(out, "MMU/Error/Default> CUntypedMemPool: pool ran empty before the exception manager is there; the "
                   "heap serves its blocks\n");
    // The controller is a local of this test and must not stay installed after it.
    TCSI::setTraceController(nullptr);
    giveBack(pool, blocks);

    // The earlier trace line does not count as the report to the hook: once a hook is there, the
    // next exhaustion still reaches it, and again only once for two heap blocks.
    RecordedPoolHooks withHook;  // as the exception manager installs its hooks
    blocks = take(pool, 4);
    ASSERT_EQ(RecordedPoolHooks::empties().size(), 1u);
    EXPECT_EQ(RecordedPoolHooks::empties()[0].text, "pool");
    giveBack(pool, blocks);
}

TEST_F(CUntypedMemPoolDeathTest, DoubleFreeIsCaughtAlsoWhileOtherBlocksAreOut)
{
    CUntypedMemPool pool(8, 8, "pool");
    std::vector<void*> blocks = take(pool, 3);
    pool.free(blocks[1]);
    // The failing call runs in a child process. Here the pool keeps its state, so the same pool
    // serves the checks that follow.
    EXPECT_DEATH(pool.free(blocks[1]), "Assertion failed! \\(");
    EXPECT_DEATH(pool.releaseIndex(5), "Assertion failed! \\(");  // never handed out
    pool.free(blocks[0]);
    pool.free(blocks[2]);
    EXPECT_DEATH(pool.free(blocks[2]), "Assertion failed! \\(");  // all blocks already free
}

TEST_F(CUntypedMemPoolDeathTest, BadCountsAndIndicesAreFailedChecks)
{
    // One more than the largest accepted count, 0xFFFD.
    EXPECT_DEATH(CUntypedMemPool(0xFFFE, 4, "pool"), "Assertion failed! \\(");
    CUntypedMemPool pool(4, 16, "pool");
    EXPECT_DEATH(pool.getBlock(4), "Assertion failed! \\(");
    EXPECT_DEATH(pool.releaseIndex(4), "Assertion failed! \\(");
    void* block = pool.allocate();
    // An address inside a block is neither a block's start nor a heap block, so it has to fail the
    // check rather than reach the heap.
    EXPECT_DEATH(pool.free(static_cast<char*>(block) + 1), "Assertion failed! \\(");
    pool.free(block);
}

TEST_F(CUntypedMemPoolTest, LargestCountIsAccepted)
{
    CUntypedMemPool pool(0xFFFD, 1, "big");
    std::vector<void*> blocks = take(pool, 0xFFFD);
    EXPECT_EQ(pool.getFreeCount(), 0u);
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());
    // Indices start at 0, so the last of 0xFFFD blocks is 0xFFFC. Handing out that last block must
    // not count as running empty.
    EXPECT_EQ(pool.indexOf(blocks.back()), 0xFFFC);
    giveBack(pool, blocks);
    EXPECT_EQ(pool.getFreeCount(), 0xFFFDu);
}

TEST_F(CUntypedMemPoolTest, IndicesAndBlocksMapBothWays)
{
    CUntypedMemPool pool(4, 12, "pool");
    EXPECT_EQ(pool.getBlock(CUntypedMemPool::kNoIndex), nullptr);
    EXPECT_EQ(pool.indexOf(nullptr), CUntypedMemPool::kNoIndex);
    int outside = 0;
    EXPECT_EQ(pool.indexOf(&outside), CUntypedMemPool::kNoIndex);
    // Four blocks of 12 bytes end at byte 48; this is the first address past the storage and must
    // not map to index 4.
    EXPECT_EQ(pool.indexOf(static_cast<char*>(pool.getBlock(3)) + 12), CUntypedMemPool::kNoIndex);
    for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(pool.indexOf(pool.getBlock(i)), i);
    // Blocks lie next to each other without a header or padding between them.
    EXPECT_EQ(static_cast<char*>(pool.getBlock(1)) - static_cast<char*>(pool.getBlock(0)), 12);
}

TEST_F(CUntypedMemPoolTest, CollectUsedListsTheBlocksInUseAlsoAfterTheRingWrapped)
{
    CUntypedMemPool pool(4, 8, "pool");
    // The pool is kept over the three cases, so 3, 6 and 24 takes add up to 33 from a ring of 4.
    for (int wraps : {0, 1, 7}) {
        for (int i = 0; i < wraps; ++i) giveBack(pool, take(pool, 3));
        std::vector<void*> blocks = take(pool, 3);
        pool.free(blocks[0]);
        std::vector<std::uint16_t> used;
        pool.collectUsed(used);
        // Vectors compare in order, so the indices must come in the order the blocks were handed
        // out.
        EXPECT_EQ(used, (std::vector<std::uint16_t>{pool.indexOf(blocks[1]), pool.indexOf(blocks[2])}))
            << wraps;
        EXPECT_EQ(pool.getUsedCount(), 2u);
        pool.free(blocks[1]);
        pool.free(blocks[2]);
    }
    std::vector<std::uint16_t> used;
    pool.collectUsed(used);
    EXPECT_TRUE(used.empty());
}

TEST_F(CUntypedMemPoolTest, StatisticsAfterTheRingWraps)
{
    CUntypedMemPool pool(8, 8, "pool");
    for (int round = 0; round < 100; ++round) giveBack(pool, take(pool, 5));
    CUntypedMemPool::Statistics s = pool.getStatistics();
    EXPECT_EQ(s.count, 8u);
    EXPECT_EQ(s.freeCount, 8u);
    // Each round had 5 of the 8 blocks out at once, so 3 is the lowest count although 500 blocks
    // were taken in all.
    EXPECT_EQ(s.lowestFreeCount, 3u);
    std::vector<void*> blocks = take(pool, 7);
    s = pool.getStatistics();
    EXPECT_EQ(s.freeCount, 1u);
    EXPECT_EQ(s.lowestFreeCount, 1u);
    EXPECT_EQ(pool.getUsedCount(), 7u);
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), 7u);
    giveBack(pool, blocks);
    // The lowest count is a record of the past; giving blocks back does not raise it.
    EXPECT_EQ(pool.getStatistics().lowestFreeCount, 1u);
}

TEST_F(CUntypedMemPoolTest, ManyThreadsShareOnePoolWithoutHandingABlockOutTwice)
{
    CUntypedMemPool pool(64, sizeof(int), "shared");
    runOnThreads(8, [&](int t) {
        for (int i = 0; i < 20'000; ++i) {
            // Each thread writes its own number and its negative into two blocks, so a block given
            // to two threads at once can show up as a changed value.
            int* a = static_cast<int*>(pool.allocate());
            int* b = static_cast<int*>(pool.allocate());
            *a = t;
            *b = -t;
            EXPECT_EQ(*a, t);
            EXPECT_EQ(*b, -t);
            pool.free(b);
            pool.free(a);
        }
    });
    EXPECT_EQ(pool.getFreeCount(), 64u);
    // At most 16 of the 64 blocks were ever out at once.
    EXPECT_GE(pool.getStatistics().lowestFreeCount, 48u);
    // The low mark of 64 blocks is 64 - 51 = 13, well below the 48 that stay free.
    EXPECT_TRUE(RecordedPoolHooks::lows().empty());
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());
}

// A block another thread gave back counts as free and is handed out before the pool runs
// empty, whether that thread still runs or has ended.
TEST_F(CUntypedMemPoolTest, BlocksFreedOnAnotherThreadAreFreeUntilTheLastOneIsTaken)
{
    for (const bool otherEnds : {false, true}) {
        CUntypedMemPool pool(256, 8, "cached");
        std::mutex m;
        std::condition_variable cv;
        int step = 0;
        std::thread other([&] {
            pool.free(pool.allocate());
            std::unique_lock<std::mutex> lock(m);
            step = 1;
            cv.notify_all();
            // In the first round the thread stays alive here while the main thread empties the
            // pool; in the second it ends at once.
            if (!otherEnds) cv.wait(lock, [&] { return step == 2; });
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return step == 1; });
        }
        if (otherEnds) other.join();
        EXPECT_EQ(pool.getFreeCount(), 256u) << otherEnds;
        std::vector<void*> blocks = take(pool, 256);
        EXPECT_EQ(pool.getFreeCount(), 0u) << otherEnds;
        EXPECT_TRUE(RecordedPoolHooks::empties().empty()) << otherEnds;
        std::set<std::uint16_t> indices;
        // 256 different indices, none of them kNoIndex, prove that the block the other thread used
        // was among those handed out.
        for (void* b : blocks) indices.insert(pool.indexOf(b));
        EXPECT_EQ(indices.size(), 256u) << otherEnds;
        EXPECT_EQ(indices.count(CUntypedMemPool::kNoIndex), 0u) << otherEnds;

        void* heap = pool.allocate();
        EXPECT_EQ(pool.indexOf(heap), CUntypedMemPool::kNoIndex) << otherEnds;
        EXPECT_EQ(RecordedPoolHooks::empties().size(), 1u) << otherEnds;
        pool.free(heap);
        giveBack(pool, blocks);
        EXPECT_EQ(pool.getFreeCount(), 256u) << otherEnds;
        if (!otherEnds) {
            {
                // The step changes under the lock, so the waiting thread cannot miss it between
                // its test and its sleep.
                std::lock_guard<std::mutex> lock(m);
                step = 2;
            }
            cv.notify_all();
            other.join();
        }
        EXPECT_EQ(pool.getFreeCount(), 256u) << otherEnds;
        // The next round again expects exactly one report from the shared list.
        RecordedPoolHooks::empties().clear();
    }
}

// One thread takes the blocks, another gives them back, as a sender and its receiver do.
TEST_F(CUntypedMemPoolTest, BlocksHandedFromThreadToThreadAreNeitherLostNorHandedOutTwice)
{
    constexpr std::uint32_t kCount = 2000;
    constexpr std::size_t kInFlight = 500;
    constexpr int kItems = 100'000;
    CUntypedMemPool pool(kCount, sizeof(int), "handOver");
    std::mutex m;
    std::condition_variable cv;
    std::deque<int*> queue;
    std::thread receiver([&] {
        for (int i = 0; i < kItems; ++i) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return !queue.empty(); });
            int* block = queue.front();
            queue.pop_front();
            // One condition variable serves both directions: this wakes a sender waiting for room,
            // and the sender's call wakes a receiver waiting for a block.
            cv.notify_all();
            // The block is checked and freed outside the queue's lock, so frees here can overlap
            // allocations on the sending thread.
            lock.unlock();
            // The queue keeps the order, so the i-th block must hold i; another value means the
            // block was handed out again too early.
            EXPECT_EQ(*block, i);
            *block = -1;
            pool.free(block);
        }
    });
    for (int i = 0; i < kItems; ++i) {
        auto* block = static_cast<int*>(pool.allocate());
        EXPECT_NE(pool.indexOf(block), CUntypedMemPool::kNoIndex);
        *block = i;
        std::unique_lock<std::mutex> lock(m);
        // Limits the queue to 500, which keeps the pool of 2000 far from its low mark of 400
        // however slow the receiver is.
        cv.wait(lock, [&] { return queue.size() < kInFlight; });
        queue.push_back(block);
        cv.notify_all();
    }
    receiver.join();
    EXPECT_EQ(pool.getFreeCount(), kCount);
    std::vector<std::uint16_t> used;
    pool.collectUsed(used);
    EXPECT_TRUE(used.empty());
    // Besides the queue: one block on its way in, one being handled.
    EXPECT_GE(pool.getStatistics().lowestFreeCount, kCount - kInFlight - 2);
    EXPECT_TRUE(RecordedPoolHooks::lows().empty());
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());
}

// A thread may outlive a pool it used, and use a newer pool after.
TEST_F(CUntypedMemPoolTest, APoolMayGoBeforeTheThreadsThatUsedIt)
{
    auto first = std::make_unique<CUntypedMemPool>(512, 16, "first");
    std::unique_ptr<CUntypedMemPool> second;
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    std::thread user([&] {
        // Makes the thread a user of the first pool before that pool is destroyed.
        first->free(first->allocate());
        std::unique_lock<std::mutex> lock(m);
        step = 1;
        cv.notify_all();
        cv.wait(lock, [&] { return step == 2; });
        second->free(second->allocate());
        void* kept = second->allocate();
        EXPECT_EQ(second->getUsedCount(), 1u);
        second->free(kept);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return step == 1; });
        EXPECT_EQ(first->getFreeCount(), 512u);
        first.reset();
        // Count and size equal those of the first pool, so the new one may get the same addresses;
        // the thread must still not confuse the two. Both pointers change under the lock, before
        // step 2 lets the thread go on.
        second = std::make_unique<CUntypedMemPool>(512, 16, "second");
        step = 2;
    }
    cv.notify_all();
    user.join();
    EXPECT_EQ(second->getFreeCount(), 512u);
    EXPECT_EQ(second->getUsedCount(), 0u);
}

// A class that serves its objects from a pool of its own.
class evPooled {
    QEL_DECLARE_POOL(evPooled);

public:
    virtual ~evPooled() = default;
    std::uint64_t payload[3] = {};
};
QEL_DEFINE_POOL(evPooled, 4);

// Inherits the class operators, but its extra field makes it larger than the blocks of the base's
// pool.
class evPooledDerived : public evPooled {
public:
    std::uint64_t more = 0;
};

TEST_F(CUntypedMemPoolTest, ClassPoolServesTheClassOperators)
{
    CUntypedMemPool& pool = evPooled::getPool();
    EXPECT_EQ(pool.getStatistics().count, 4u);
    // The class operator new takes the object from the class's pool, which the used count and the
    // index confirm.
    evPooled* a = new evPooled;
    evPooled* b = new evPooled;
    EXPECT_EQ(pool.getUsedCount(), 2u);
    EXPECT_NE(pool.indexOf(a), CUntypedMemPool::kNoIndex);
    delete a;
    delete b;
    EXPECT_EQ(pool.getUsedCount(), 0u);
}

TEST_F(CUntypedMemPoolDeathTest, ClassPoolRefusesAnotherSize)
{
    // The inherited operator new is called with the derived size, which does not fit the pool, so
    // it must fail the check.
    EXPECT_DEATH(new evPooledDerived, "Assertion failed! \\(");
}

}  // namespace
