// The small-object allocator on an allocator of its own: the size table, chunks of up to 255
// blocks, at most one entirely free chunk kept at the end, large requests on the heap, and a
// random stress run whose blocks never overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ui/UIF/CUIFSmallObjectAllocator.h"

using UIF::CUIFFixedAllocator;
using UIF::CUIFSmallObjectAllocator;

// The expected counts fit 4096 / size, rounded down and capped at 255. Size 17 gives 240, while 16
// would give 256 and is held to 255, as is size 1.
TEST(CUIFSmallObjectAllocatorTest, BlocksPerChunkFollowTheChunkSize)
{
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {
        {1, 255}, {16, 255}, {17, 240}, {20, 204}, {24, 170}, {28, 146}, {32, 128},
        {36, 113}, {40, 102}, {44, 93}, {48, 85}, {56, 73}, {64, 64},
    };
    for (const auto& [size, blocks] : cases) {
        // The static function and an allocator built for that size must agree, since the other
        // tests read the count from an instance.
        EXPECT_EQ(CUIFFixedAllocator::blocksPerChunk(size), blocks) << size;
        EXPECT_EQ(CUIFFixedAllocator(size).getBlocksPerChunk(), blocks) << size;
    }
}

TEST(CUIFSmallObjectAllocatorTest, NewSizesAreInsertedInOrder)
{
    CUIFSmallObjectAllocator allocator;
    // The sizes are asked for in the order 24, 8, 16, so a sorted table cannot come from plain
    // appending.
    void* a = allocator.allocate(24);
    void* b = allocator.allocate(8);
    void* c = allocator.allocate(16);
    EXPECT_EQ(allocator.getBlockSizes(), (std::vector<std::size_t>{8, 16, 24}));
    // Each block goes back with the size it was asked for, because that size selects the allocator
    // that takes it.
    allocator.deallocate(b, 8);
    allocator.deallocate(a, 24);
    allocator.deallocate(c, 16);
}

// Size 64 is the last one served from a chunk. One byte more bypasses the size table altogether.
TEST(CUIFSmallObjectAllocatorTest, SixtyFourBytesComeFromAChunkAndSixtyFiveFromTheHeap)
{
    CUIFSmallObjectAllocator allocator;
    void* small = allocator.allocate(64);
    void* large = allocator.allocate(65);
    const CUIFFixedAllocator* fixed = allocator.find(64);
    // This has to be an assertion that stops the test, because the pointer is dereferenced on the
    // next lines.
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getBlocksPerChunk(), 64);
    // The second argument is the chunk's length in bytes: 64 blocks of 64 bytes, 4096 in all.
    EXPECT_TRUE(fixed->getChunk(0).holds(small, 64 * 64));
    EXPECT_FALSE(fixed->getChunk(0).holds(large, 64 * 64));
    // The large request must leave no entry behind, neither through find nor in the list of sizes.
    EXPECT_EQ(allocator.find(65), nullptr);
    EXPECT_EQ(allocator.getBlockSizes(), (std::vector<std::size_t>{64}));
    allocator.deallocate(large, 65);
    allocator.deallocate(small, 64);
}

TEST(CUIFSmallObjectAllocatorTest, A256thBlockOpensASecondChunk)
{
    CUIFSmallObjectAllocator allocator;
    std::vector<void*> blocks;
    // Eight-byte blocks would fit 512 times into 4096 bytes, so it is the cap of 255 that fills
    // this chunk.
    for (int i = 0; i < 255; ++i) blocks.push_back(allocator.allocate(8));
    EXPECT_EQ(allocator.find(8)->getChunkCount(), 1u);
    blocks.push_back(allocator.allocate(8));
    EXPECT_EQ(allocator.find(8)->getChunkCount(), 2u);
    // The new chunk stands at index 1 and has handed out one block: 255 - 1 = 254 free.
    EXPECT_EQ(allocator.find(8)->getChunk(1).freeCount, 254);
    for (void* b : blocks) allocator.deallocate(b, 8);
}

TEST(CUIFSmallObjectAllocatorTest, AFreedChunkMovesToTheEndAndOnlyOneFreeChunkStays)
{
    CUIFSmallObjectAllocator allocator;
    std::vector<void*> first;
    std::vector<void*> second;
    // A chunk holds 64 blocks of this size, so the two loops fill chunks 0 and 1 exactly and the
    // single block after them opens chunk 2.
    for (int i = 0; i < 64; ++i) first.push_back(allocator.allocate(64));
    for (int i = 0; i < 64; ++i) second.push_back(allocator.allocate(64));
    void* third = allocator.allocate(64);
    const CUIFFixedAllocator& fixed = *allocator.find(64);
    ASSERT_EQ(fixed.getChunkCount(), 3u);
    // The data pointer identifies the chunk from here on, because its index changes when chunks
    // are swapped.
    const std::uint8_t* firstData = fixed.getChunk(0).data;

    // Emptying the first chunk swaps it with the last one.
    for (void* b : first) allocator.deallocate(b, 64);
    // The count stays at three: one entirely free chunk is allowed, and it now stands last, behind
    // the chunk of the single block and the second one.
    EXPECT_EQ(fixed.getChunkCount(), 3u);
    EXPECT_EQ(fixed.getChunk(2).data, firstData);
    EXPECT_EQ(fixed.getChunk(2).freeCount, 64);

    // Emptying the second one as well keeps just one free chunk.
    for (void* b : second) allocator.deallocate(b, 64);
    // The chunk of the single block and one free chunk remain; the other free one has been given
    // up.
    EXPECT_EQ(fixed.getChunkCount(), 2u);
    int freeChunks = 0;
    // The comparison adds 1 for each chunk whose 64 blocks are all free and 0 for the others.
    for (std::size_t i = 0; i < fixed.getChunkCount(); ++i) freeChunks += fixed.getChunk(i).freeCount == 64;
    EXPECT_EQ(freeChunks, 1);
    EXPECT_EQ(fixed.getChunk(1).freeCount, 64);

    // The last block out leaves one free chunk too.
    allocator.deallocate(third, 64);
    // With the single block returned both chunks are empty, and again only one of them may stay.
    EXPECT_EQ(fixed.getChunkCount(), 1u);
    EXPECT_EQ(fixed.getChunk(0).freeCount, 64);
}

// Each block is filled with a pattern when it is handed out and compared with it before it goes
// back, so a write through an overlapping block shows up as a changed byte.
TEST(CUIFSmallObjectAllocatorTest, RandomUseNeverHandsOutOverlappingBlocks)
{
    CUIFSmallObjectAllocator allocator;
    struct Held {
        std::uint8_t* block;
        std::size_t size;
        std::uint8_t pattern;
    };
    std::vector<Held> held;
    // The constant seed makes each run repeat the same sequence, so a failing step number can be
    // reproduced.
    std::mt19937 random(57);
    // Size 80 lies above the limit of 64 and mixes heap blocks in with the chunk blocks.
    const std::size_t sizes[] = {8, 12, 16, 24, 40, 64, 80};
    for (int step = 0; step < 20000; ++step) {
        // About two steps in three allocate, so the number of held blocks grows over the run. An
        // empty list must allocate, as the other branch takes a remainder by its size.
        if (held.empty() || random() % 3 != 0) {
            const std::size_t size = sizes[random() % std::size(sizes)];
            auto* block = static_cast<std::uint8_t*>(allocator.allocate(size));
            // The cast keeps the low byte, so patterns repeat every 256 steps: step 300 writes 44.
            const auto pattern = static_cast<std::uint8_t>(step);
            std::memset(block, pattern, size);
            held.push_back({block, size, pattern});
        } else {
            const std::size_t at = random() % held.size();
            // This is a copy, not a reference, because the slot is overwritten below by the last
            // entry.
            const Held h = held[at];
            // The comparison comes before the block is returned, since afterwards its bytes belong
            // to the allocator.
            ASSERT_TRUE(std::all_of(h.block, h.block + h.size, [&](std::uint8_t b) { return b == h.pattern; }))
                << "a block was overwritten at step " << step;
            allocator.deallocate(h.block, h.size);
            // The last entry fills the gap, which avoids shifting the rest. If the chosen entry is
            // itself the last, it is assigned to itself and then removed.
            held[at] = held.back();
            held.pop_back();
        }
    }
    for (const Held& h : held) {
        ASSERT_TRUE(std::all_of(h.block, h.block + h.size, [&](std::uint8_t b) { return b == h.pattern; }));
        allocator.deallocate(h.block, h.size);
    }
    // Every block is back: each chunk left is entirely free (the swap rule may keep more than one
    // when chunks empty in an unlucky order).
    for (std::size_t size : allocator.getBlockSizes()) {
        // The result of find can be dereferenced because the size comes from the table itself; 80
        // is served by the heap and does not appear there.
        const CUIFFixedAllocator& fixed = *allocator.find(size);
        for (std::size_t i = 0; i < fixed.getChunkCount(); ++i)
            EXPECT_EQ(fixed.getChunk(i).freeCount, fixed.getBlocksPerChunk()) << size << " chunk " << i;
    }
}

TEST(CUIFSmallObjectAllocatorDeathTest, ABlockOfNoChunkOrOfAnUnknownSizeIsAFailedCheck)
{
    CUIFSmallObjectAllocator allocator;
    void* block = allocator.allocate(16);
    // A static array lies outside the allocator's chunks, while its size of 16 does have a table
    // entry, so it is the search for the owning chunk that must fail.
    static std::uint8_t foreign[16];
    // EXPECT_DEATH runs the statement in a child process, so this process goes on with its
    // allocator unchanged. The pattern escapes the parenthesis and requires the failed check to
    // name the allocator's source file.
    EXPECT_DEATH(allocator.deallocate(foreign, 16), "Assertion failed! \\(.*CUIFSmallObjectAllocator.cpp");
    // Here the block is genuine but 24 was never requested, so there is no table entry to return
    // it to.
    EXPECT_DEATH(allocator.deallocate(block, 24), "Assertion failed! \\(.*CUIFSmallObjectAllocator.cpp");
    // The failed calls happened in child processes only, so the block is still held here and can
    // be returned normally.
    allocator.deallocate(block, 16);
}
