// A fixed-block memory pool: one block size, one array of blocks, and a lock-protected
// ring of the free block indices. Every event and message class serves its operator new
// and delete from one (see ClassPool.h). An empty pool falls back to the heap and reports
// that once to the empty hook (the first time it runs empty while a hook is installed);
// crossing the low mark is reported to the low hook.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace MMU {

class CUntypedMemPool {
public:
    using LowHook = void (*)(const char* name, std::int32_t freeCount);
    using EmptyHook = void (*)(const char* text, std::int32_t number);

    struct Statistics {
        std::uint32_t count;
        std::uint32_t freeCount;
        std::uint32_t lowestFreeCount;
    };

    static constexpr std::uint16_t kNoIndex = 0xFFFF;
    // Counts from here on are refused: indices must stay below the empty mark 0xFFFF.
    static constexpr std::uint32_t kMaxCount = 0xFFFE;

    // The name is kept, not copied.
    CUntypedMemPool(std::uint32_t count, std::uint32_t blockSize, const char* name);
    ~CUntypedMemPool();
    CUntypedMemPool(const CUntypedMemPool&) = delete;
    CUntypedMemPool& operator=(const CUntypedMemPool&) = delete;

    void* allocate();
    void free(void* block);

    std::uint32_t getFreeCount() const;
    std::uint32_t getUsedCount() const;
    void* getBlock(std::uint16_t index) const;
    // The index of a pool block; kNoIndex for null or an address outside the storage.
    std::uint16_t indexOf(const void* block) const;
    Statistics getStatistics() const;
    // Appends the indices of the blocks in use, in the order they were handed out. Exact when
    // blocks come back in the order they were taken; meant for a quiet pool.
    void collectUsed(std::vector<std::uint16_t>& indices) const;
    void releaseIndex(std::uint16_t index);

    static void setLowHook(LowHook hook);
    static void setEmptyHook(EmptyHook hook);
    static EmptyHook getEmptyHook();

private:
    void reportEmpty();
    void noteFreeCount(std::uint32_t freeCount);

    // Set up once and only read from then on.
    std::uint32_t m_blockSize;
    std::uint16_t* m_ring;
    std::uint32_t m_lowMark;
    const char* m_name;
    std::uint8_t* m_storage;
    // One mark per block, set while the block is handed out.
    std::atomic<std::uint8_t>* m_inUse;
    std::uint16_t m_count;
    std::atomic<bool> m_emptyReported{false};
    std::atomic<bool> m_emptyTraced{false};

    // The taking end and the giving end are written by different threads (a sender takes an
    // event's block, its receiver gives it back): a cache line each.
    alignas(64) std::uint16_t m_readIndex = 1;
    std::atomic<std::uint32_t> m_lowestFreeCount;
    std::atomic<bool> m_lowState{false};

    alignas(64) std::uint16_t m_writeIndex = 0;
};

}  // namespace MMU
