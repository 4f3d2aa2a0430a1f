#include "framework/MMU/CPoolCache.h"

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "platform/Sync.h"

namespace MMU {

// The caches of one pool.
struct PoolCaches {
    std::atomic<const CUntypedMemPool*> pool{nullptr};
    // Ids are never reused, so a thread's entry left by a destroyed pool matches no later one.
    std::uint64_t id = 0;
    std::uint32_t size = 0;
    // A slot once taken stays in the search path of the pools that came after it.
    std::atomic<bool> used{false};
    std::atomic<CPoolCache*> first{nullptr};
    std::mutex adding;

    CPoolCache* bind();
    static void disown(CPoolCache& cache) { cache.m_owned.store(false, std::memory_order_release); }
};

namespace {

constexpr std::uint32_t kSlots = 64;

struct Registry {
    std::mutex lock;
    PoolCaches slots[kSlots];
    std::uint64_t lastId = 0;
};

// Built before any pool and never torn down: threads may end and pools may go during the
// static destruction.
constinit Registry g_registry;
static_assert(std::is_trivially_destructible_v<Registry>);

Registry& registry()
{
    return g_registry;
}

std::uint32_t hashOf(const CUntypedMemPool* pool)
{
    const auto address = reinterpret_cast<std::uintptr_t>(pool);
    return static_cast<std::uint32_t>((address >> 6 ^ address >> 14) % kSlots);
}

// The slot of a pool with caches; null for any other.
PoolCaches* find(const CUntypedMemPool* pool)
{
    Registry& r = registry();
    for (std::uint32_t i = 0, slot = hashOf(pool); i < kSlots; ++i, slot = (slot + 1) % kSlots) {
        PoolCaches& caches = r.slots[slot];
        if (caches.pool.load(std::memory_order_acquire) == pool) return &caches;
        if (!caches.used.load(std::memory_order_acquire)) return nullptr;
    }
    return nullptr;
}

struct ThreadEntry {
    std::uint64_t id;
    CPoolCache* cache;
};

enum class ThreadState : std::uint8_t { Unarmed, Armed, Ending };

// Plain data at a fixed offset (the library is loaded with the program), so reading them
// costs no call.
[[gnu::tls_model("initial-exec")]] thread_local ThreadEntry t_entries[kSlots];
[[gnu::tls_model("initial-exec")]] thread_local ThreadState t_state = ThreadState::Unarmed;

// Gives the thread's caches back to their pools when the thread ends.
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd();
};
thread_local ThreadEnd t_end;

ThreadEnd::~ThreadEnd()
{
    t_state = ThreadState::Ending;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        ThreadEntry& entry = t_entries[slot];
        if (entry.cache != nullptr && r.slots[slot].pool.load(std::memory_order_relaxed) != nullptr &&
            r.slots[slot].id == entry.id) {
            PoolCaches::disown(*entry.cache);
        }
        entry = {};
    }
}

}  // namespace

// A cache given back by an ended thread, else a new one.
CPoolCache* PoolCaches::bind()
{
    std::lock_guard<std::mutex> guard(adding);
    CPoolCache* cache = first.load(std::memory_order_relaxed);
    while (cache != nullptr && cache->m_owned.load(std::memory_order_acquire)) cache = cache->m_next;
    if (cache == nullptr) {
        cache = new CPoolCache;
        cache->m_capacity = size;
        cache->m_next = first.load(std::memory_order_relaxed);
        first.store(cache, std::memory_order_release);
    } else {
        cache->m_owned.store(true, std::memory_order_relaxed);
    }
    return cache;
}

void CPoolCache::lock()
{
    while (m_locked.exchange(true, std::memory_order_acquire)) {
        while (m_locked.load(std::memory_order_relaxed)) host::relax();
    }
}

void CPoolCache::addPool(const CUntypedMemPool* pool, std::uint32_t count)
{
    if (count < kLeastPoolCount) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (std::uint32_t i = 0, slot = hashOf(pool); i < kSlots; ++i, slot = (slot + 1) % kSlots) {
        PoolCaches& caches = r.slots[slot];
        if (caches.pool.load(std::memory_order_relaxed) != nullptr) continue;
        caches.id = ++r.lastId;
        // Small beside the count, so that the caches of many threads leave most blocks in the ring.
        caches.size = std::min(kMaxSize, count / 32);
        caches.used.store(true, std::memory_order_release);
        caches.pool.store(pool, std::memory_order_release);
        return;
    }
    // Every slot taken: the pool keeps no caches.
}

void CPoolCache::removePool(const CUntypedMemPool* pool)
{
    PoolCaches* caches = find(pool);
    if (caches == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        caches->pool.store(nullptr, std::memory_order_relaxed);
    }
    for (CPoolCache* cache = caches->first.exchange(nullptr); cache != nullptr;) {
        CPoolCache* const next = cache->m_next;
        delete cache;
        cache = next;
    }
}

bool CPoolCache::hasCaches(const CUntypedMemPool* pool)
{
    return find(pool) != nullptr;
}

namespace {

[[gnu::noinline]] CPoolCache* bindToThread(PoolCaches* caches, ThreadEntry& entry)
{
    if (t_state == ThreadState::Ending) return nullptr;
    if (t_state == ThreadState::Unarmed) {
        t_end.armed = true;  // its first use registers its destructor for this thread
        t_state = ThreadState::Armed;
    }
    entry = {caches->id, caches->bind()};
    return entry.cache;
}

}  // namespace

CPoolCache* CPoolCache::ofThread(const CUntypedMemPool* pool)
{
    PoolCaches* caches = find(pool);
    if (caches == nullptr) return nullptr;
    ThreadEntry& entry = t_entries[caches - g_registry.slots];
    if (entry.id == caches->id) return entry.cache;
    return bindToThread(caches, entry);
}

CPoolCache* CPoolCache::firstOf(const CUntypedMemPool* pool)
{
    const PoolCaches* caches = find(pool);
    return caches == nullptr ? nullptr : caches->first.load(std::memory_order_acquire);
}

}  // namespace MMU
