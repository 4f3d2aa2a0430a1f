#include "framework/MMU/CUntypedMemPool.h"

#include <cstring>
#include <new>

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
}

CUntypedMemPool::~CUntypedMemPool()
{
    delete[] m_inUse;
    ::operator delete(m_storage);
    delete[] m_ring;
}

void* CUntypedMemPool::allocate()
{
    const std::uint16_t index = OSSI::IOSServiceMGR::ringGet(
        m_ring, &m_readIndex, &m_writeIndex, static_cast<std::uint16_t>(m_count + 1));
    if (index == kNoIndex) {
        reportEmpty();
        void* block = ::operator new(m_blockSize);
        std::memset(block, 0, m_blockSize);
        return block;
    }
    m_inUse[index].store(1, kRelaxed);
    noteFreeCount(getFreeCount());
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
    const bool fits = OSSI::IOSServiceMGR::ringPut(m_ring, &m_writeIndex, &m_readIndex, index,
                                                   static_cast<std::uint16_t>(m_count + 1));
    QEL_ASSERT(fits);
}

// Both indices as they stood at one moment: the write index did not move while the read
// index was read.
std::uint32_t CUntypedMemPool::getFreeCount() const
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
    for (std::uint32_t i = (load(m_writeIndex) + 1u) % length; i != read; i = (i + 1) % length) {
        indices.push_back(load(m_ring[i]));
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
