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

}  // namespace

CUntypedMemPool::CUntypedMemPool(std::uint32_t count, std::uint32_t blockSize, const char* name)
    : m_blockSize(blockSize),
      m_ring(nullptr),
      m_lowMark(count - count * 4 / 5),
      m_name(name),
      m_storage(nullptr),
      m_inUse(nullptr),
      m_count(static_cast<std::uint16_t>(count)),
      m_lowestFreeCount(count),
      m_readIndex(static_cast<std::uint16_t>(1 % (count + 1)))
{
    QEL_ASSERT(count < kMaxCount);
    QEL_ASSERT(blockSize > 0);
    m_ring = new (std::nothrow) std::uint16_t[count + 1];
    m_storage = clearedStorage(std::size_t{count} * blockSize);
    m_inUse = new (std::nothrow) std::atomic<std::uint8_t>[count]();
    QEL_ASSERT(m_ring != nullptr && m_storage != nullptr && m_inUse != nullptr);
    m_ring[0] = kNoIndex;
    for (std::uint32_t i = 0; i < count; ++i) m_ring[i + 1] = static_cast<std::uint16_t>(i);
    m_cacheSlot = count >= CPoolCache::kLeastPoolCount ? CPoolCache::reserveSlot(this, m_cacheId)
                                                        : CPoolCache::kNoSlot;
    // Small enough beside the count that the caches of many threads leave most blocks in the ring.
    if (m_cacheSlot != CPoolCache::kNoSlot) m_cacheSize = std::min(CPoolCache::kMaxSize, count / 32);
}

CUntypedMemPool::~CUntypedMemPool()
{
    CPoolCache::releaseSlot(m_cacheSlot);
    for (CPoolCache* cache = m_caches.load(std::memory_order_acquire); cache != nullptr;) {
        CPoolCache* const next = cache->next;
        delete cache;
        cache = next;
    }
    delete[] m_inUse;
    ::operator delete(m_storage);
    delete[] m_ring;
}

void* CUntypedMemPool::allocate()
{
    std::uint16_t index = kNoIndex;
    if (CPoolCache* cache = usableCache()) index = takeCached(*cache);
    if (index == kNoIndex) {
        index = ringGet();
        // Blocks left in caches are free: the pool is empty only when none holds one.
        while (index == kNoIndex && emptyCaches()) index = ringGet();
        if (index == kNoIndex) {
            reportEmpty();
            void* block = ::operator new(m_blockSize);
            std::memset(block, 0, m_blockSize);
            return block;
        }
        noteFreeCount(getFreeCount());
    }
    m_inUse[index].store(1, kRelaxed);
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
    if (CPoolCache* cache = usableCache()) {
        putCached(*cache, index);
    } else {
        ringPut(index);
    }
}

std::uint16_t CUntypedMemPool::ringGet()
{
    return OSSI::IOSServiceMGR::ringGet(m_ring, &m_readIndex, &m_writeIndex,
                                        static_cast<std::uint16_t>(m_count + 1));
}

void CUntypedMemPool::ringPut(std::uint16_t index)
{
    const bool fits = OSSI::IOSServiceMGR::ringPut(m_ring, &m_writeIndex, &m_readIndex, index,
                                                   static_cast<std::uint16_t>(m_count + 1));
    QEL_ASSERT(fits);
}

CPoolCache* CUntypedMemPool::usableCache()
{
    if (m_cacheSize == 0 || m_lowState.load(kRelaxed)) return nullptr;
    if (CPoolCache* cache = CPoolCache::ofThread(m_cacheSlot, m_cacheId)) return cache;
    return bindCache();
}

// A cache of an ended thread, else a new one.
CPoolCache* CUntypedMemPool::bindCache()
{
    std::lock_guard<std::mutex> guard(m_addingCache);
    CPoolCache* cache = m_caches.load(kRelaxed);
    while (cache != nullptr && (cache->owned.load(std::memory_order_acquire) || cache->size() != 0)) {
        cache = cache->next;
    }
    if (cache == nullptr) {
        cache = new CPoolCache;
        cache->next = m_caches.load(kRelaxed);
        m_caches.store(cache, std::memory_order_release);
    } else {
        cache->owned.store(true, kRelaxed);
    }
    if (CPoolCache::bindToThread(m_cacheSlot, m_cacheId, cache)) return cache;
    cache->owned.store(false, std::memory_order_release);
    return nullptr;
}

// From the thread's cache; an empty cache is filled from the ring as long as the ring keeps
// more than the low mark, so that a low pool counts every block it hands out. kNoIndex when
// the cache stays empty.
std::uint16_t CUntypedMemPool::takeCached(CPoolCache& cache)
{
    cache.lock();
    std::uint32_t size = cache.size();
    const bool filled = size == 0;
    if (filled) {
        const std::uint32_t ringFree = ringFreeCount();
        const std::uint32_t wanted = ringFree > m_lowMark + 1 ? std::min(m_cacheSize, ringFree - m_lowMark - 1) : 0;
        // Stacked so that they are handed out in the ring's order.
        while (size < wanted) {
            const std::uint16_t index = ringGet();
            if (index == kNoIndex) break;
            cache.blocks()[wanted - 1 - size++] = index;
        }
        if (size == 0) {
            cache.unlock();
            return kNoIndex;
        }
        if (size < wanted) std::copy(cache.blocks() + wanted - size, cache.blocks() + wanted, cache.blocks());
    }
    const std::uint16_t index = cache.blocks()[--size];
    cache.setSize(size);
    cache.unlock();
    if (filled) noteFreeCount(getFreeCount());
    return index;
}

// A full cache gives its newer half back to the ring first.
void CUntypedMemPool::putCached(CPoolCache& cache, std::uint16_t index)
{
    cache.lock();
    std::uint32_t size = cache.size();
    if (size == m_cacheSize) {
        const std::uint32_t kept = size / 2;
        cache.setSize(kept);  // counted again once in the ring, never twice
        for (std::uint32_t i = kept; i < size; ++i) ringPut(cache.blocks()[i]);
        size = kept;
    }
    cache.blocks()[size++] = index;
    cache.setSize(size);
    cache.unlock();
}

void CUntypedMemPool::emptyCache(CPoolCache& cache)
{
    cache.lock();
    const std::uint32_t size = cache.size();
    cache.setSize(0);
    for (std::uint32_t i = 0; i < size; ++i) ringPut(cache.blocks()[i]);
    cache.unlock();
}

bool CUntypedMemPool::emptyCaches()
{
    bool moved = false;
    for (CPoolCache* cache = m_caches.load(std::memory_order_acquire); cache != nullptr; cache = cache->next) {
        if (cache->size() == 0) continue;
        emptyCache(*cache);
        moved = true;
    }
    return moved;
}

void CUntypedMemPool::releaseCache(CPoolCache& cache)
{
    emptyCache(cache);
    cache.owned.store(false, std::memory_order_release);
}

// Both indices as they stood at one moment: the write index did not move while the read
// index was read.
std::uint32_t CUntypedMemPool::ringFreeCount() const
{
    const std::uint32_t length = m_count + 1u;
    std::uint16_t write = load(m_writeIndex);
    std::uint16_t read = 0;
    for (;;) {
        read = load(m_readIndex);
        const std::uint16_t again = load(m_writeIndex);
        if (again == write) break;
        write = again;
    }
    return (write + length - read) % length;
}

// Blocks on their way between a cache and the ring are counted at most once.
std::uint32_t CUntypedMemPool::getFreeCount() const
{
    std::uint32_t count = ringFreeCount();
    for (const CPoolCache* cache = m_caches.load(std::memory_order_acquire); cache != nullptr; cache = cache->next) {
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
    if (m_cacheSize == 0) return;
    // Blocks pass through caches without the ring: keep the listed ones in use, once each,
    // then add the others in use.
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
