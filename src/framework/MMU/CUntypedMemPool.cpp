#include "framework/MMU/CUntypedMemPool.h"

#include <cstring>
#include <new>

#include "framework/MMU/TraceChannel.h"
#include "framework/TCSI/Assertion.h"

namespace MMU {

namespace {

std::atomic<CUntypedMemPool::LowHook> s_lowHook{nullptr};
std::atomic<CUntypedMemPool::EmptyHook> s_emptyHook{nullptr};

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;

// How far turn a is past turn b; turns are kept in the 48 bits above a slot's index.
std::int64_t ahead(std::uint64_t a, std::uint64_t b)
{
    return static_cast<std::int64_t>((a - b) << 16) >> 16;
}

std::uint64_t slotOf(std::uint64_t turn, std::uint16_t index)
{
    return (turn << 16) | index;
}

std::uint32_t ringSizeFor(std::uint32_t count)
{
    std::uint32_t size = 1;
    while (size < count) size <<= 1;
    return size;
}

}  // namespace

CUntypedMemPool::CUntypedMemPool(std::uint32_t count, std::uint32_t blockSize, const char* name)
    : m_blockSize(blockSize),
      m_lowMark(count - count * 4 / 5),
      m_name(name),
      m_count(static_cast<std::uint16_t>(count)),
      m_mask(ringSizeFor(count) - 1),
      m_ring(nullptr),
      m_storage(nullptr),
      m_inUse(nullptr),
      m_lowestFreeCount(count),
      m_put(count)
{
    QEL_ASSERT(count < kMaxCount);
    QEL_ASSERT(blockSize > 0);
    m_ring = new (std::nothrow) Slot[m_mask + 1];
    m_storage = new (std::nothrow) std::uint8_t[std::size_t{count} * blockSize]();
    m_inUse = new (std::nothrow) std::atomic<std::uint8_t>[count]();
    QEL_ASSERT(m_ring != nullptr && m_storage != nullptr && m_inUse != nullptr);
    // Every block is free at first: slot i holds block i, ready to be taken in turn i; the
    // slots beyond the count wait for the puts of their turns.
    for (std::uint32_t i = 0; i <= m_mask; ++i) {
        m_ring[i].store(i < count ? slotOf(i + 1, static_cast<std::uint16_t>(i)) : slotOf(i, kNoIndex), kRelaxed);
    }
}

CUntypedMemPool::~CUntypedMemPool()
{
    delete[] m_inUse;
    delete[] m_storage;
    delete[] m_ring;
}

// The oldest free index; kNoIndex only when every block is out (a put under way is waited for).
std::uint16_t CUntypedMemPool::takeIndex()
{
    std::uint64_t turn = m_taken.load(kRelaxed);
    for (;;) {
        Slot& slot = m_ring[turn & m_mask];
        const std::uint64_t value = slot.load(kAcquire);
        const std::int64_t ready = ahead(value >> 16, turn + 1);
        if (ready == 0) {
            if (m_taken.compare_exchange_weak(turn, turn + 1, kRelaxed)) {
                const auto index = static_cast<std::uint16_t>(value & 0xFFFF);
                // The index stays in the slot for collectUsed.
                slot.store(slotOf(turn + m_mask + 1, index), kRelease);
                return index;
            }
        } else if (ready < 0 && ahead(m_put.load(kAcquire), turn) <= 0) {
            return kNoIndex;
        } else {
            turn = m_taken.load(kRelaxed);
        }
    }
}

// A put finds its slot given back by the take a ring's length before it (or waits the moment
// until that take has stored it).
void CUntypedMemPool::putIndex(std::uint16_t index)
{
    std::uint64_t turn = m_put.load(kRelaxed);
    for (;;) {
        Slot& slot = m_ring[turn & m_mask];
        const std::uint64_t value = slot.load(kAcquire);
        if (ahead(value >> 16, turn) == 0 && m_put.compare_exchange_weak(turn, turn + 1, kRelaxed)) {
            slot.store(slotOf(turn + 1, index), kRelease);
            return;
        }
        turn = m_put.load(kRelaxed);
    }
}

void* CUntypedMemPool::allocate()
{
    const std::uint16_t index = takeIndex();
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
    putIndex(index);
}

// Both turns as they stood at one moment: the put turn did not move while the take turn was
// read.
std::uint32_t CUntypedMemPool::getFreeCount() const
{
    std::uint64_t put = m_put.load(kAcquire);
    std::uint64_t taken = 0;
    for (;;) {
        taken = m_taken.load(kAcquire);
        const std::uint64_t again = m_put.load(kAcquire);
        if (again == put) break;
        put = again;
    }
    return static_cast<std::uint32_t>(put - taken);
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

// The blocks out are those of the last takes, one for each block not put back; their slots
// still hold their indices.
void CUntypedMemPool::collectUsed(std::vector<std::uint16_t>& indices) const
{
    const std::uint64_t taken = m_taken.load(kAcquire);
    const std::uint64_t put = m_put.load(kAcquire);
    for (std::uint64_t turn = put - m_count; turn < taken; ++turn) {
        indices.push_back(static_cast<std::uint16_t>(m_ring[turn & m_mask].load(kRelaxed) & 0xFFFF));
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
