// One thread's free blocks of one large pool, in front of the pool's ring: the thread's frees
// go here and its allocations come from here first, so that the threads that take a pool's
// blocks and those that give them back trade the ring's lines once per batch, not per block.
// The pool owns its caches; a thread is bound to at most one per pool. The blocks of a cache
// count as free blocks of the pool.
#pragma once

#include <atomic>
#include <cstdint>

namespace MMU {

class CUntypedMemPool;

class alignas(64) CPoolCache {
public:
    static constexpr std::uint32_t kMaxSize = 32;
    // Pools of fewer blocks keep no caches.
    static constexpr std::uint32_t kLeastPoolCount = 256;
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;

    // Its owner takes it for every change; others (a pool running empty, the owner's end)
    // take it to empty it.
    void lock();
    void unlock() { m_locked.store(false, std::memory_order_release); }

    // Read without the lock by those who count the free blocks.
    std::uint32_t size() const { return m_size.load(std::memory_order_relaxed); }
    void setSize(std::uint32_t size) { m_size.store(size, std::memory_order_relaxed); }
    std::uint16_t* blocks() { return m_blocks; }

    // The next cache of the same pool; set before the cache is published.
    CPoolCache* next = nullptr;
    // Whether a thread is bound to it; a cache of an ended thread is bound to the next new one.
    std::atomic<bool> owned{true};

    // A slot for a pool's caches in every thread's table; kNoSlot when all are taken. The pool
    // must release it before it is destroyed.
    static std::uint32_t reserveSlot(CUntypedMemPool* pool, std::uint64_t& id);
    static void releaseSlot(std::uint32_t slot);
    // The calling thread's cache in the slot, when it is the pool's with the id; else null.
    static CPoolCache* ofThread(std::uint32_t slot, std::uint64_t id);
    // Binds the cache to the calling thread; false when the thread is ending (it keeps none).
    static bool bindToThread(std::uint32_t slot, std::uint64_t id, CPoolCache* cache);

private:
    std::atomic<bool> m_locked{false};
    std::atomic<std::uint32_t> m_size{0};
    std::uint16_t m_blocks[kMaxSize] = {};
};

}  // namespace MMU
