/*
 * Serves small blocks in three layers: a table sorted by block size leads to a fixed allocator,
 * which picks a chunk with a free block, which takes the block off its free list. Freeing uses the
 * size to find the table entry and the address to find the chunk. The table and the fixed
 * allocators remember the positions used last, so that runs of similar requests skip the search.
 * Code that inserts, removes or swaps entries must keep these indexes valid.
 */
#include "ui/UIF/CUIFSmallObjectAllocator.h"

#include <algorithm>
#include <limits>
#include <new>

#include "framework/TCSI/Assertion.h"

namespace UIF {

void CUIFChunk::init(std::size_t blockSize, std::uint8_t blocks)
{
    QEL_ASSERT(blockSize > 0 && blocks > 0);
    // Keeps the product in the next line from wrapping round to a smaller array.
    QEL_ASSERT(blockSize <= std::numeric_limits<std::size_t>::max() / blocks);
    data = new std::uint8_t[blockSize * blocks];
    reset(blockSize, blocks);
}

void CUIFChunk::reset(std::size_t blockSize, std::uint8_t blocks)
{
    firstFree = 0;
    freeCount = blocks;
    std::uint8_t* p = data;
    // Each block's first byte gets the index of the next block: three blocks hold 1, 2 and 3. The
    // final 3 is no block, but it is never followed, since freeCount reaches 0 first.
    for (std::uint8_t i = 0; i != blocks; p += blockSize) *p = ++i;
}

void CUIFChunk::release()
{
    delete[] data;
    data = nullptr;
}

void* CUIFChunk::allocate(std::size_t blockSize)
{
    if (freeCount == 0) return nullptr;
    QEL_ASSERT(firstFree <= std::numeric_limits<std::size_t>::max() / blockSize);
    std::uint8_t* block = data + firstFree * blockSize;
    // The first byte still names the next free block here; after the return the caller may
    // overwrite it.
    firstFree = *block;
    --freeCount;
    return block;
}

void CUIFChunk::deallocate(void* block, std::size_t blockSize)
{
    auto* p = static_cast<std::uint8_t*>(block);
    QEL_ASSERT(p >= data);
    const std::size_t offset = static_cast<std::size_t>(p - data);
    // A pointer into the middle of a block fails here.
    QEL_ASSERT(offset % blockSize == 0);
    const std::size_t index = offset / blockSize;
    QEL_ASSERT(index <= std::numeric_limits<std::uint8_t>::max());
    *p = firstFree;
    // The freed block becomes the head of the list, so the next allocation from this chunk returns
    // it.
    firstFree = static_cast<std::uint8_t>(index);
    ++freeCount;
}

bool CUIFChunk::holds(const void* block, std::size_t chunkBytes) const
{
    const auto* p = static_cast<const std::uint8_t*>(block);
    // The function objects order pointers into different arrays consistently, which the built-in
    // operators do not promise. The end of the chunk is exclusive.
    return std::less_equal<const std::uint8_t*>()(data, p) && std::less<const std::uint8_t*>()(p, data + chunkBytes);
}

std::size_t CUIFFixedAllocator::blocksPerChunk(std::size_t blockSize)
{
    const std::size_t quotient = 4096 / blockSize;
    if (quotient == 0) return 8 * blockSize;
    // The cap keeps counts and indexes within one byte: size 24 gives 170 blocks, size 8 would
    // give 512 and gets 255.
    return std::min<std::size_t>(quotient, 255);
}

CUIFFixedAllocator::CUIFFixedAllocator(std::size_t blockSize) : m_blockSize(blockSize)
{
    QEL_ASSERT(blockSize > 0);
    const std::size_t blocks = blocksPerChunk(blockSize);
    QEL_ASSERT(blocks <= std::numeric_limits<std::uint8_t>::max());
    m_blocks = static_cast<std::uint8_t>(blocks);
}

CUIFFixedAllocator::~CUIFFixedAllocator()
{
    // Blocks still in use at the end of the process are tolerated.
    for (CUIFChunk& chunk : m_chunks) chunk.release();
}

CUIFFixedAllocator::CUIFFixedAllocator(CUIFFixedAllocator&& other) noexcept
    : m_blockSize(other.m_blockSize), m_blocks(other.m_blocks), m_chunks(std::move(other.m_chunks)),
      m_allocChunk(other.m_allocChunk), m_deallocChunk(other.m_deallocChunk)
{
    // The destructor frees the chunks in the list, so the source must no longer list those that
    // moved.
    other.m_chunks.clear();
    other.m_allocChunk = other.m_deallocChunk = kNone;
}

CUIFFixedAllocator& CUIFFixedAllocator::operator=(CUIFFixedAllocator&& other) noexcept
{
    if (this == &other) return *this;
    // A chunk has no destructor of its own, so the old arrays must be freed before the list is
    // replaced. The allocator table assigns entries this way when it shifts them for an insertion.
    for (CUIFChunk& chunk : m_chunks) chunk.release();
    m_blockSize = other.m_blockSize;
    m_blocks = other.m_blocks;
    m_chunks = std::move(other.m_chunks);
    m_allocChunk = other.m_allocChunk;
    m_deallocChunk = other.m_deallocChunk;
    other.m_chunks.clear();
    other.m_allocChunk = other.m_deallocChunk = kNone;
    return *this;
}

void* CUIFFixedAllocator::allocate()
{
    // The remembered chunk serves until it is full; then the first chunk with a free block takes
    // over, and a new chunk is made only when there is none.
    if (m_allocChunk == kNone || m_chunks[m_allocChunk].freeCount == 0) {
        m_allocChunk = kNone;
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            if (m_chunks[i].freeCount > 0) {
                m_allocChunk = i;
                break;
            }
        }
        if (m_allocChunk == kNone) {
            // Room is made before the chunk gets its array, so that push_back cannot throw and
            // lose the array.
            m_chunks.reserve(m_chunks.size() + 1);
            CUIFChunk chunk;
            chunk.init(m_blockSize, m_blocks);
            m_chunks.push_back(chunk);
            m_allocChunk = m_chunks.size() - 1;
            // Gives deallocate a valid chunk to start its search from, also after the very first
            // chunk.
            m_deallocChunk = 0;
        }
    }
    QEL_ASSERT(m_allocChunk != kNone && m_chunks[m_allocChunk].freeCount > 0);
    return m_chunks[m_allocChunk].allocate(m_blockSize);
}

void CUIFFixedAllocator::deallocate(void* block)
{
    QEL_ASSERT(!m_chunks.empty());
    QEL_ASSERT(m_deallocChunk < m_chunks.size());
    m_deallocChunk = findChunk(block);
    QEL_ASSERT(m_deallocChunk != kNone);
    doDeallocate(block);
}

std::size_t CUIFFixedAllocator::findChunk(const void* block) const
{
    const std::size_t bytes = m_blockSize * m_blocks;
    const std::size_t last = m_chunks.size() - 1;
    std::size_t lo = m_deallocChunk;
    // The search alternates between both sides: from chunk 2 of five it tries 2, 3, 1, 4, 0. A
    // side that runs out becomes kNone.
    std::size_t hi = m_deallocChunk == last ? kNone : m_deallocChunk + 1;
    while (lo != kNone || hi != kNone) {
        if (lo != kNone) {
            if (m_chunks[lo].holds(block, bytes)) return lo;
            lo = lo == 0 ? kNone : lo - 1;
        }
        if (hi != kNone) {
            if (m_chunks[hi].holds(block, bytes)) return hi;
            hi = hi == last ? kNone : hi + 1;
        }
    }
    return kNone;
}

void CUIFFixedAllocator::doDeallocate(void* block)
{
    const std::size_t k = m_deallocChunk;
    QEL_ASSERT(m_chunks[k].holds(block, m_blockSize * m_blocks));
    m_chunks[k].deallocate(block, m_blockSize);
    // Only a chunk that has just become entirely free can lead to a release or a move.
    if (!isFree(k)) return;
    const std::size_t last = m_chunks.size() - 1;
    if (k == last) {
        // A lone free chunk is kept, so that allocating and freeing a single block in turn does
        // not go to the heap each time.
        if (m_chunks.size() > 1 && isFree(k - 1)) {
            m_chunks[last].release();
            m_chunks.pop_back();
            // Either index may have named the removed chunk; index 0 still exists, as at least one
            // chunk is left.
            m_allocChunk = m_deallocChunk = 0;
        }
        return;
    }
    if (isFree(last)) {
        m_chunks[last].release();
        m_chunks.pop_back();
        // The chunk just emptied serves the next allocations, and the index no longer points at
        // the removed one.
        m_allocChunk = k;
    } else {
        // Only the chunk records change places; the blocks keep their addresses. m_deallocChunk
        // now names the other chunk, which is still a valid start for a search.
        std::swap(m_chunks[k], m_chunks[last]);
        m_allocChunk = last;
    }
}

CUIFSmallObjectAllocator::CUIFSmallObjectAllocator(std::size_t maxObjectSize) : m_maxObjectSize(maxObjectSize) {}

CUIFSmallObjectAllocator& CUIFSmallObjectAllocator::instance()
{
    static auto* allocator = new CUIFSmallObjectAllocator;
    return *allocator;
}

namespace {
[[maybe_unused]] CUIFSmallObjectAllocator& s_atStartUp = CUIFSmallObjectAllocator::instance();
}

std::size_t CUIFSmallObjectAllocator::lowerBound(std::size_t size) const
{
    const auto it = std::lower_bound(m_table.begin(), m_table.end(), size,
                                     [](const CUIFFixedAllocator& a, std::size_t s) { return a.getBlockSize() < s; });
    return static_cast<std::size_t>(it - m_table.begin());
}

void* CUIFSmallObjectAllocator::allocate(std::size_t size)
{
    // deallocate compares with the same limit, so that a block returns to the heap it came from.
    if (size > m_maxObjectSize) return ::operator new(size);
    if (m_lastAlloc != kNone && m_table[m_lastAlloc].getBlockSize() == size) return m_table[m_lastAlloc].allocate();
    const std::size_t at = lowerBound(size);
    if (at == m_table.size() || m_table[at].getBlockSize() != size) {
        // Inserting keeps the table sorted for lowerBound and shifts the larger sizes: with 16 and
        // 32 present, 24 goes in at index 1 and 32 moves to 2. The remembered indexes are
        // therefore set anew.
        m_table.insert(m_table.begin() + static_cast<std::ptrdiff_t>(at), CUIFFixedAllocator(size));
        m_lastDealloc = 0;
    }
    m_lastAlloc = at;
    return m_table[at].allocate();
}

void CUIFSmallObjectAllocator::deallocate(void* block, std::size_t size)
{
    if (size > m_maxObjectSize) {
        ::operator delete(block);
        return;
    }
    if (m_lastDealloc != kNone && m_table[m_lastDealloc].getBlockSize() == size) {
        m_table[m_lastDealloc].deallocate(block);
        return;
    }
    const std::size_t at = lowerBound(size);
    // lowerBound yields the next larger size when this one is absent, so the size must be compared
    // as well.
    QEL_ASSERT(at < m_table.size() && m_table[at].getBlockSize() == size);
    m_lastDealloc = at;
    m_table[at].deallocate(block);
}

std::vector<std::size_t> CUIFSmallObjectAllocator::getBlockSizes() const
{
    std::vector<std::size_t> sizes;
    for (const CUIFFixedAllocator& a : m_table) sizes.push_back(a.getBlockSize());
    return sizes;
}

// The pointer leads into m_table, so it holds only until an allocation of a new size inserts an
// entry.
const CUIFFixedAllocator* CUIFSmallObjectAllocator::find(std::size_t size) const
{
    const std::size_t at = lowerBound(size);
    return at < m_table.size() && m_table[at].getBlockSize() == size ? &m_table[at] : nullptr;
}

}  // namespace UIF
