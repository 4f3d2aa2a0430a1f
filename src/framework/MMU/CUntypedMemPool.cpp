#include "framework/MMU/CUntypedMemPool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/MMU/CPoolCache.h"
#include "framework/MMU/TraceChannel.h"
#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/TCSI/Assertion.h"

namespace MMU {

namespace {

std::atomic<CUntypedMemPool::LowHook> s_lowHook{nullptr};
std::atomic<CUntypedMemPool::EmptyHook> s_emptyHook{nullptr};

constexpr auto kRelaxed = std::memory_order_relaxed;

// The ring and its indices change under the OS service's lock and are read without it.
std::uint16_t load(const std::uint16_t& value)
{
    return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(value))
        .load(std::memory_order_acquire);
}

// Cleared storage whose pages become resident only as blocks are first used: the program's
// global allocator takes large blocks from calloc, whose fresh pages stay untouched until
// written (and clears small ones); the plain allocator of a sanitizer build is cleared here.
std::uint8_t* clearedStorage(std::size_t size)
{
    void* storage = ::operator new(size, std::nothrow);
#if defined(QEL_SANITIZED)
    if (storage != nullptr) std::memset(storage, 0, size);
#endif
    return static_cast<std::uint8_t*>(storage);
}

// A pool's index ring, through the OS service's lock.
struct Ring {
    std::uint16_t* ring;
    std::uint16_t* readIndex;
    std::uint16_t* writeIndex;
    std::uint16_t length;

    std::uint16_t get() const { return OSSI::IOSServiceMGR::ringGet(ring, readIndex, writeIndex, length); }
    void put(std::uint16_t index) const
    {
        const bool fits = OSSI::IOSServiceMGR::ringPut(ring, writeIndex, readIndex, index, length);
        QEL_ASSERT(fits);  // freed twice
    }
    // Both indices as they stood at one moment: the write index did not move while the read
    // index was read.
    std::uint32_t freeCount() const
    {
        std::uint16_t write = load(*writeIndex);
        std::uint16_t read = 0;
        for (;;) {
            read = load(*readIndex);
            const std::uint16_t again = load(*writeIndex);
            if (again == write) break;
            write = again;
        }
        return (write + length - read) % length;
    }
};

// The calling thread's cache while the pool is above its low mark, so that a low pool counts
// every block it hands out; null otherwise.
CPoolCache* usableCache(const CUntypedMemPool* pool, std::uint32_t count, const std::atomic<bool>& lowState)
{
    if (count < CPoolCache::kLeastPoolCount || lowState.load(kRelaxed)) return nullptr;
    return CPoolCache::ofThread(pool);
}

// From an empty cache the ring fills it while the ring keeps more than the low mark; kNoIndex
// when it stays empty. Set filled when it was filled.
std::uint16_t takeCached(CPoolCache& cache, const Ring& ring, std::uint32_t lowMark, bool& filled)
{
    const std::uint32_t size = cache.capacity();
    cache.lock();
    std::uint32_t held = cache.size();
    filled = held == 0;
    if (filled) {
        const std::uint32_t ringFree = ring.freeCount();
        const std::uint32_t wanted = ringFree > lowMark + 1 ? std::min(size, ringFree - lowMark - 1) : 0;
        // Stacked so that they are handed out in the ring's order.
        while (held < wanted) {
            const std::uint16_t index = ring.get();
            if (index == CUntypedMemPool::kNoIndex) break;
            cache.blocks()[wanted - 1 - held++] = index;
        }
        if (held < wanted) std::copy(cache.blocks() + wanted - held, cache.blocks() + wanted, cache.blocks());
    }
    std::uint16_t index = CUntypedMemPool::kNoIndex;
    if (held != 0) {
        index = cache.blocks()[--held];
        cache.setSize(held);
    }
    cache.unlock();
    return index;
}

// A full cache gives its newer half back to the ring first.
void putCached(CPoolCache& cache, const Ring& ring, std::uint16_t index)
{
    const std::uint32_t size = cache.capacity();
    cache.lock();
    std::uint32_t held = cache.size();
    if (held >= size) {
        const std::uint32_t kept = size / 2;
        cache.setSize(kept);  // counted again once in the ring, never twice
        for (std::uint32_t i = kept; i < held; ++i) ring.put(cache.blocks()[i]);
        held = kept;
    }
    cache.blocks()[held++] = index;
    cache.setSize(held);
    cache.unlock();
}

// Moves the blocks of every cache of the pool to the ring; false when none held any.
bool emptyCaches(const CUntypedMemPool* pool, const Ring& ring)
{
    bool moved = false;
    for (CPoolCache* cache = CPoolCache::firstOf(pool); cache != nullptr; cache = cache->next()) {
        if (cache->size() == 0) continue;
        cache->lock();
        const std::uint32_t held = cache->size();
        cache->setSize(0);
        for (std::uint32_t i = 0; i < held; ++i) ring.put(cache->blocks()[i]);
        cache->unlock();
        moved = moved || held != 0;
    }
    return moved;
}

}  // namespace

CUntypedMemPool::CUntypedMemPool(std::uint32_t count, std::uint32_t blockSize, const char* name)
    : m_blockSize(blockSize),
      m_ring(nullptr),
      m_lowMark(count - count * 4 / 5),
      m_name(name),
      m_storage(nullptr),
      m_inUse(nullptr),
      m_count(static_cast<std::uint16_t>(count)),
      m_readIndex(static_cast<std::uint16_t>(1 % (count + 1))),
      m_lowestFreeCount(count)
{
    QEL_ASSERT(count < kMaxCount);
    QEL_ASSERT(blockSize > 0);
    m_ring = new (std::nothrow) std::uint16_t[count + 1];
    m_storage = clearedStorage(std::size_t{count} * blockSize);
    m_inUse = new (std::nothrow) std::atomic<std::uint8_t>[count]();
    QEL_ASSERT(m_ring != nullptr && m_storage != nullptr && m_inUse != nullptr);
    m_ring[0] = kNoIndex;
    for (std::uint32_t i = 0; i < count; ++i) m_ring[i + 1] = static_cast<std::uint16_t>(i);
    CPoolCache::addPool(this, count);
}

CUntypedMemPool::~CUntypedMemPool()
{
    if (m_count >= CPoolCache::kLeastPoolCount) CPoolCache::removePool(this);
    delete[] m_inUse;
    ::operator delete(m_storage);
    delete[] m_ring;
}

void* CUntypedMemPool::allocate()
{
    const Ring ring{m_ring, &m_readIndex, &m_writeIndex, static_cast<std::uint16_t>(m_count + 1)};
    std::uint16_t index = kNoIndex;
    bool counted = false;
    if (CPoolCache* cache = usableCache(this, m_count, m_lowState)) {
        index = takeCached(*cache, ring, m_lowMark, counted);
    }
    if (index == kNoIndex) {
        index = ring.get();
        // Blocks left in caches are free: the pool is empty only when none holds one.
        while (index == kNoIndex && m_count >= CPoolCache::kLeastPoolCount && emptyCaches(this, ring)) {
            index = ring.get();
        }
        if (index == kNoIndex) {
            reportEmpty();
            void* block = ::operator new(m_blockSize);
            std::memset(block, 0, m_blockSize);
            return block;
        }
        counted = true;
    }
    m_inUse[index].store(1, kRelaxed);
    // A block from a cache moves no count the low mark could see (see usableCache).
    if (counted) noteFreeCount(getFreeCount());
    return m_storage + std::size_t{index} * m_blockSize;
}

// Running empty is no error: the heap serves the block. Without a hook yet (before the
// exception manager exists) an Error line says so once, since start-up must go on, and
// the report to the hook waits for the next exhaustion after a hook came.
void CUntypedMemPool::reportEmpty()
{
    EmptyHook hook = getEmptyHook();
    if (hook != nullptr) {
        if (!m_emptyReported.exchange(true)) hook(m_name, 0);
    } else if (!m_emptyTraced.exchange(true)) {
        QEL_TRACE(MMU::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "CUntypedMemPool: ", m_name,
                  " ran empty before the exception manager is there; the heap serves its blocks");
    }
}

// The low hook hears of every change between above and at-or-below the low mark.
void CUntypedMemPool::noteFreeCount(std::uint32_t freeCount)
{
    std::uint32_t lowest = m_lowestFreeCount.load(kRelaxed);
    while (freeCount < lowest && !m_lowestFreeCount.compare_exchange_weak(lowest, freeCount)) {
    }
    // Read first: no locked exchange while the state stays as it is.
    const bool low = m_lowMark >= freeCount;
    if (m_lowState.load(kRelaxed) != low && m_lowState.exchange(low) != low) {
        if (LowHook hook = s_lowHook.load(std::memory_order_acquire)) {
            hook(m_name, static_cast<std::int32_t>(freeCount));
        }
    }
}

void CUntypedMemPool::free(void* block)
{
    if (block == nullptr) return;
    const std::uint16_t index = indexOf(block);
    if (index == kNoIndex) {
        ::operator delete(block);  // a heap block handed out while the pool was empty
    } else {
        releaseIndex(index);
    }
}

void CUntypedMemPool::releaseIndex(std::uint16_t index)
{
    if (index == kNoIndex) return;
    QEL_ASSERT(index < m_count);
    const bool wasInUse = m_inUse[index].exchange(0) != 0;
    QEL_ASSERT(wasInUse);  // freed twice
    const Ring ring{m_ring, &m_readIndex, &m_writeIndex,
                    static_cast<std::uint16_t>(m_count + 1)};
    if (CPoolCache* cache = usableCache(this, m_count, m_lowState)) {
        putCached(*cache, ring, index);
    } else {
        ring.put(index);
    }
}

// Cached blocks are free; blocks on their way between a cache and the ring are counted at most once.
std::uint32_t CUntypedMemPool::getFreeCount() const
{
    const Ring ring{m_ring, const_cast<std::uint16_t*>(&m_readIndex), const_cast<std::uint16_t*>(&m_writeIndex),
                    static_cast<std::uint16_t>(m_count + 1)};
    std::uint32_t count = ring.freeCount();
    if (m_count < CPoolCache::kLeastPoolCount) return count;
    for (const CPoolCache* cache = CPoolCache::firstOf(this); cache != nullptr; cache = cache->next()) {
        count += cache->size();
    }
    return std::min<std::uint32_t>(count, m_count);
}

std::uint32_t CUntypedMemPool::getUsedCount() const
{
    return m_count - getFreeCount();
}

void* CUntypedMemPool::getBlock(std::uint16_t index) const
{
    if (index == kNoIndex) return nullptr;
    QEL_ASSERT(index < m_count);
    return m_storage + std::size_t{index} * m_blockSize;
}

std::uint16_t CUntypedMemPool::indexOf(const void* block) const
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto base = reinterpret_cast<std::uintptr_t>(m_storage);
    if (block == nullptr || address < base) return kNoIndex;
    const std::uintptr_t offset = address - base;
    if (offset >= std::uintptr_t{m_count} * m_blockSize) return kNoIndex;
    QEL_ASSERT(offset % m_blockSize == 0);  // inside a block, not at its start
    return static_cast<std::uint16_t>(offset / m_blockSize);
}

CUntypedMemPool::Statistics CUntypedMemPool::getStatistics() const
{
    return {m_count, getFreeCount(), m_lowestFreeCount.load(kRelaxed)};
}

void CUntypedMemPool::collectUsed(std::vector<std::uint16_t>& indices) const
{
    const std::uint32_t length = m_count + 1u;
    const std::uint16_t read = load(m_readIndex);
    const std::size_t first = indices.size();
    for (std::uint32_t i = (load(m_writeIndex) + 1u) % length; i != read; i = (i + 1) % length) {
        indices.push_back(load(m_ring[i]));
    }
    if (!CPoolCache::hasCaches(this)) return;
    // Blocks pass through caches without the ring: of the listed ones keep those in use, once
    // each, then add the others in use.
    std::vector<bool> listed(m_count);
    auto kept = indices.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto it = kept; it != indices.end(); ++it) {
        if (*it >= m_count || listed[*it] || m_inUse[*it].load(kRelaxed) == 0) continue;
        listed[*it] = true;
        *kept++ = *it;
    }
    indices.erase(kept, indices.end());
    for (std::uint16_t index = 0; index < m_count; ++index) {
        if (!listed[index] && m_inUse[index].load(kRelaxed) != 0) indices.push_back(index);
    }
}

void CUntypedMemPool::setLowHook(LowHook hook)
{
    s_lowHook.store(hook, std::memory_order_release);
}

void CUntypedMemPool::setEmptyHook(EmptyHook hook)
{
    s_emptyHook.store(hook, std::memory_order_release);
}

CUntypedMemPool::EmptyHook CUntypedMemPool::getEmptyHook()
{
    return s_emptyHook.load(std::memory_order_acquire);
}

}  // namespace MMU
