/*
 * Serves equal blocks from a growing list of pages, with one mutex around all changes to the list
 * and the pages. Allocation takes the head of the current page's free list, moving to another page
 * or adding one when that page is full. Freeing finds the page by address, puts the block at the
 * head of that page's list and, once the page is wholly free, reorders or drops pages. Page
 * indexes are therefore valid only under the lock.
 */
#include "framework/MMU/CPagedPool.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/TCSI/Assertion.h"

namespace MMU {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The free blocks of a page form a list through their first byte. The in-use marks catch
// a block freed twice.
struct Page {
    std::uint8_t freeCount = 0;
    // Meaningful only while freeCount is not 0: the link read from the last free block can be one
    // past the end.
    std::uint8_t firstFree = 0;
    std::uint8_t* storage = nullptr;
    // One bit per block, 256 in all for at most 255 blocks; block 70 is bit 6 of word 1.
    std::uint64_t inUse[4] = {};

    bool isInUse(unsigned i) const { return (inUse[i / 64] >> (i % 64)) & 1u; }
    void mark(unsigned i, bool used)
    {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        inUse[i / 64] = used ? inUse[i / 64] | bit : inUse[i / 64] & ~bit;
    }
};

}  // namespace

struct CPagedPool::State {
    std::mutex lock;
    std::vector<Page> pages;
    // The page allocations try first; it may be full, and is kNone until the first page exists.
    std::size_t current = kNone;
    // The page where the next search in free starts, normally that of the last freed block.
    std::size_t hint = 0;

    bool isFree(const Page& page, std::uint8_t blocksPerPage) const
    {
        return page.freeCount == blocksPerPage;
    }
};

CPagedPool::CPagedPool(std::uint32_t blockSize) : m_state(nullptr), m_blockSize(blockSize)
{
    QEL_ASSERT(blockSize != 0);
    QEL_ASSERT(blockSize <= 4096);
    const std::uint32_t pageSize = blockSize <= 8 ? 2048 : 4096;
    // The cap keeps counts and links within one byte: 16-byte blocks would give 256 and get 255,
    // while 24-byte blocks give 170.
    m_blocksPerPage = static_cast<std::uint8_t>(std::min<std::uint32_t>(pageSize / blockSize, 255));
    m_state = new State;
}

CPagedPool::~CPagedPool()
{
    for (const Page& page : m_state->pages) {
        QEL_ASSERT(m_state->isFree(page, m_blocksPerPage));  // blocks still in use
        delete[] page.storage;
    }
    delete m_state;
}

std::size_t CPagedPool::getPageCount() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->pages.size();
}

void* CPagedPool::allocate()
{
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.current == kNone || s.pages[s.current].freeCount == 0) {
        auto it = std::find_if(s.pages.begin(), s.pages.end(),
                               [](const Page& p) { return p.freeCount != 0; });
        if (it != s.pages.end()) {
            s.current = static_cast<std::size_t>(it - s.pages.begin());
        } else {
            Page page;
            page.storage = new std::uint8_t[std::size_t{m_blocksPerPage} * m_blockSize];
            for (unsigned i = 0; i < m_blocksPerPage; ++i) {
                // Links each block to its successor; the last one gets the block count, at most
                // 255, which still fits the byte.
                page.storage[i * m_blockSize] = static_cast<std::uint8_t>(i + 1);
            }
            page.freeCount = m_blocksPerPage;
            s.pages.push_back(page);
            s.current = s.pages.size() - 1;
            s.hint = 0;
        }
    }
    Page& page = s.pages[s.current];
    const unsigned index = page.firstFree;
    std::uint8_t* block = page.storage + std::size_t{index} * m_blockSize;
    // The link must be read before the block is handed out, as the caller may overwrite it.
    page.firstFree = block[0];
    --page.freeCount;
    page.mark(index, true);
    return block;
}

void CPagedPool::free(void* block)
{
    if (block == nullptr) return;
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    const std::size_t count = s.pages.size();
    QEL_ASSERT(count != 0 && s.hint < count);

    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t pageBytes = std::uintptr_t{m_blocksPerPage} * m_blockSize;
    auto holds = [&](std::size_t i) {
        const auto base = reinterpret_cast<std::uintptr_t>(s.pages[i].storage);
        return address >= base && address - base < pageBytes;
    };
    // The hint page first, then alternately one further towards the first and the last.
    std::size_t found = kNone;
    // With hint 2 and 5 pages the order is 2, 1, 3, 0, 4; the loop ends once both directions have
    // run out.
    for (std::size_t d = 0; found == kNone && (d <= s.hint || s.hint + d < count); ++d) {
        if (d <= s.hint && holds(s.hint - d)) {
            found = s.hint - d;
        } else if (d != 0 && s.hint + d < count && holds(s.hint + d)) {
            found = s.hint + d;
        }
    }
    QEL_ASSERT(found != kNone);  // not a block of this pool
    s.hint = found;

    Page& page = s.pages[found];
    const std::uintptr_t offset = address - reinterpret_cast<std::uintptr_t>(page.storage);
    QEL_ASSERT(offset % m_blockSize == 0);
    const auto index = static_cast<unsigned>(offset / m_blockSize);
    QEL_ASSERT(page.isInUse(index));  // freed twice
    page.mark(index, false);
    // The freed block becomes the head, so it is the next one this page hands out.
    static_cast<std::uint8_t*>(block)[0] = page.firstFree;
    page.firstFree = static_cast<std::uint8_t>(index);
    ++page.freeCount;
    if (!s.isFree(page, m_blocksPerPage)) return;

    // Keep at most one completely free page, and keep it last: drop a free last page first,
    // then move the freed page to the end, so no free page is left behind an used one.
    std::size_t last = count - 1;
    if (found != last && s.isFree(s.pages[last], m_blocksPerPage)) {
        delete[] s.pages[last].storage;
        s.pages.pop_back();
        --last;
    }
    // From here on the reference page may name another page, as the swap exchanges the contents.
    if (found != last) std::swap(s.pages[found], s.pages[last]);
    // The old current may now lie past the end or name a different page.
    s.current = last;
    if (last > 0 && s.isFree(s.pages[last - 1], m_blocksPerPage)) {
        delete[] s.pages[last].storage;
        s.pages.pop_back();
        // Both indexes may have named the dropped page, so they return to page 0, which still
        // exists because last was above 0.
        s.hint = 0;
        s.current = 0;
    }
}

}  // namespace MMU
