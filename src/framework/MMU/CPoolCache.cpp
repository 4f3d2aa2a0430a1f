#include "framework/MMU/CPoolCache.h"

#include <mutex>

#include "framework/MMU/CUntypedMemPool.h"
#include "platform/Sync.h"

namespace MMU {

namespace {

constexpr std::uint32_t kSlots = 64;

// The pools that hold the slots. Ids are never reused, so a thread's entry left by a
// destroyed pool does not match the next pool of that slot.
struct Registry {
    std::mutex lock;
    CUntypedMemPool* pools[kSlots] = {};
    std::uint64_t ids[kSlots] = {};
    std::uint64_t lastId = 0;
};

// Never destroyed: threads may end and pools may go during the static destruction.
Registry& registry()
{
    static Registry* const r = new Registry;
    return *r;
}

struct ThreadEntry {
    std::uint64_t id;
    CPoolCache* cache;
};

enum class ThreadState : std::uint8_t { Unarmed, Armed, Ending };

// Plain data, so reading them costs no call.
thread_local ThreadEntry t_entries[kSlots];
thread_local ThreadState t_state = ThreadState::Unarmed;

// Gives the thread's caches back to their pools when the thread ends.
struct ThreadEnd {
    bool armed = false;
    ~ThreadEnd()
    {
        t_state = ThreadState::Ending;
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
            ThreadEntry& entry = t_entries[slot];
            if (entry.cache != nullptr && r.pools[slot] != nullptr && r.ids[slot] == entry.id) {
                r.pools[slot]->releaseCache(*entry.cache);
            }
            entry = {};
        }
    }
};
thread_local ThreadEnd t_end;

}  // namespace

void CPoolCache::lock()
{
    while (m_locked.exchange(true, std::memory_order_acquire)) {
        while (m_locked.load(std::memory_order_relaxed)) host::relax();
    }
}

std::uint32_t CPoolCache::reserveSlot(CUntypedMemPool* pool, std::uint64_t& id)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        if (r.pools[slot] != nullptr) continue;
        r.pools[slot] = pool;
        r.ids[slot] = id = ++r.lastId;
        return slot;
    }
    return kNoSlot;
}

void CPoolCache::releaseSlot(std::uint32_t slot)
{
    if (slot >= kSlots) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.pools[slot] = nullptr;
    r.ids[slot] = 0;
}

CPoolCache* CPoolCache::ofThread(std::uint32_t slot, std::uint64_t id)
{
    const ThreadEntry& entry = t_entries[slot];
    return entry.id == id ? entry.cache : nullptr;
}

bool CPoolCache::bindToThread(std::uint32_t slot, std::uint64_t id, CPoolCache* cache)
{
    if (t_state == ThreadState::Ending) return false;
    if (t_state == ThreadState::Unarmed) {
        t_end.armed = true;  // its first use registers its destructor for this thread
        t_state = ThreadState::Armed;
    }
    t_entries[slot] = {id, cache};
    return true;
}

}  // namespace MMU
