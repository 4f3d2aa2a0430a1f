// A pool of one block size served from pages of up to 255 blocks (2,048-byte pages for
// blocks of up to 8 bytes, else 4,096), for objects whose number grows and shrinks.
// Pages are added on demand; at most one completely free page is kept. Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace MMU {

class CPagedPool {
public:
    explicit CPagedPool(std::uint32_t blockSize);
    ~CPagedPool();
    CPagedPool(const CPagedPool&) = delete;
    CPagedPool& operator=(const CPagedPool&) = delete;

    void* allocate();
    void free(void* block);

    std::uint32_t getBlocksPerPage() const { return m_blocksPerPage; }
    std::size_t getPageCount() const;

private:
    struct State;
    State* m_state;
    std::uint32_t m_blockSize;
    std::uint8_t m_blocksPerPage;
};

}  // namespace MMU
