// One thread's free blocks of one large pool, in front of the pool's ring: the thread's frees
// go here and its allocations come from here first, so that the threads that take a pool's
// blocks and those that give them back trade the ring's lines once per batch, not per block.
// The blocks of a cache count as free blocks of the pool. When its thread ends, a cache goes
// back to its pool with its blocks: the pool empties it when it runs short, and binds it to
// the next thread that needs one.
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

    // Its owner takes it for every change; others (a pool running short) take it to empty it.
    void lock();
    void unlock() { m_locked.store(false, std::memory_order_release); }

    // Read without the lock by those who count the free blocks.
    std::uint32_t size() const { return m_size.load(std::memory_order_relaxed); }
    void setSize(std::uint32_t size) { m_size.store(size, std::memory_order_relaxed); }
    std::uint16_t* blocks() { return m_blocks; }
    // The most blocks it holds.
    std::uint32_t capacity() const { return m_capacity; }
    // The next cache of the same pool, set before the cache is published.
    CPoolCache* next() const { return m_next; }

    // The caches of a pool of count blocks: set up when it is built, gone with it.
    static void addPool(const CUntypedMemPool* pool, std::uint32_t count);
    static void removePool(const CUntypedMemPool* pool);
    static bool hasCaches(const CUntypedMemPool* pool);
    // The calling thread's cache of the pool, bound to it now when it has none; null for a
    // pool without caches and on a thread that is ending.
    static CPoolCache* ofThread(const CUntypedMemPool* pool);
    // Every cache of the pool, newest first (null for none).
    static CPoolCache* firstOf(const CUntypedMemPool* pool);

private:
    friend struct PoolCaches;

    std::atomic<bool> m_locked{false};
    std::atomic<std::uint32_t> m_size{0};
    // Whether a thread is bound to it.
    std::atomic<bool> m_owned{true};
    CPoolCache* m_next = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint16_t m_blocks[kMaxSize] = {};
};

}  // namespace MMU
