// The allocator of the UI framework's small objects: requests of up to 64 bytes come from
// 4096-byte chunks of equal blocks, one fixed allocator per block size, so that the many tiny
// models, providers and actions neither fragment the heap nor carry a header; larger requests
// go to the global heap. A chunk threads its free blocks through their first byte, which is why
// it holds at most 255 blocks. Of entirely free chunks a fixed allocator keeps at most one, at
// the end. No lock: the UI runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace UIF {

// One chunk of blocks of one size.
class CUIFChunk {
public:
    void init(std::size_t blockSize, std::uint8_t blocks);
    // Every block free again.
    void reset(std::size_t blockSize, std::uint8_t blocks);
    // Frees the block array.
    void release();
    void* allocate(std::size_t blockSize);
    void deallocate(void* block, std::size_t blockSize);
    bool holds(const void* block, std::size_t chunkBytes) const;

    std::uint8_t* data = nullptr;
    std::uint8_t firstFree = 0;
    std::uint8_t freeCount = 0;
};

// All blocks of one size. Moving it hands its chunks over; it is never copied.
class CUIFFixedAllocator {
public:
    explicit CUIFFixedAllocator(std::size_t blockSize);
    ~CUIFFixedAllocator();
    CUIFFixedAllocator(CUIFFixedAllocator&& other) noexcept;
    CUIFFixedAllocator& operator=(CUIFFixedAllocator&& other) noexcept;
    CUIFFixedAllocator(const CUIFFixedAllocator&) = delete;
    CUIFFixedAllocator& operator=(const CUIFFixedAllocator&) = delete;

    void* allocate();
    void deallocate(void* block);

    std::size_t getBlockSize() const { return m_blockSize; }
    std::uint8_t getBlocksPerChunk() const { return m_blocks; }
    std::size_t getChunkCount() const { return m_chunks.size(); }
    const CUIFChunk& getChunk(std::size_t index) const { return m_chunks[index]; }
    // Blocks per chunk for a block size: 4096 / size, at most 255, 8 x size when 0.
    static std::size_t blocksPerChunk(std::size_t blockSize);

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The chunk holding the block, searched outward from the last deallocation's chunk.
    std::size_t findChunk(const void* block) const;
    void doDeallocate(void* block);
    bool isFree(std::size_t chunk) const { return m_chunks[chunk].freeCount == m_blocks; }

    std::size_t m_blockSize;
    std::uint8_t m_blocks;
    std::vector<CUIFChunk> m_chunks;
    std::size_t m_allocChunk = kNone;
    std::size_t m_deallocChunk = kNone;
};

class CUIFSmallObjectAllocator {
public:
    static constexpr std::size_t kMaxObjectSize = 64;

    explicit CUIFSmallObjectAllocator(std::size_t maxObjectSize = kMaxObjectSize);
    CUIFSmallObjectAllocator(const CUIFSmallObjectAllocator&) = delete;
    CUIFSmallObjectAllocator& operator=(const CUIFSmallObjectAllocator&) = delete;

    // The process's allocator, made at start-up and kept to the very end, so that objects that
    // outlive the static destructors can still be freed.
    static CUIFSmallObjectAllocator& instance();

    void* allocate(std::size_t size);
    // The size must be the one allocated (a failed check when no blocks of it exist).
    void deallocate(void* block, std::size_t size);

    // The block sizes served, ascending.
    std::vector<std::size_t> getBlockSizes() const;
    // The fixed allocator of a size, or null.
    const CUIFFixedAllocator* find(std::size_t size) const;

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t lowerBound(std::size_t size) const;

    std::vector<CUIFFixedAllocator> m_table;
    std::size_t m_lastAlloc = kNone;
    std::size_t m_lastDealloc = kNone;
    std::size_t m_maxObjectSize;
};

}  // namespace UIF
