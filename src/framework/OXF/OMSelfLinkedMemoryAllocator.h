// A pool of equally sized objects carved from blocks of the framework memory manager and kept
// in a free list linked through the free objects themselves; the timeout pool. Blocks are given
// back only when the pool is destroyed. Other sizes go to the memory manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/OXF/IOxfMemoryAllocator.h"
#include "framework/OXF/OMProtected.h"

namespace OXF {

class OMSelfLinkedMemoryAllocator final : public IOxfMemoryAllocator {
public:
    // A thread-safe pool locks around every allocation and release.
    OMSelfLinkedMemoryAllocator(std::size_t objectSize, bool threadSafe);
    ~OMSelfLinkedMemoryAllocator() override;
    OMSelfLinkedMemoryAllocator(const OMSelfLinkedMemoryAllocator&) = delete;
    OMSelfLinkedMemoryAllocator& operator=(const OMSelfLinkedMemoryAllocator&) = delete;

    // Sizes 0 and the object size come from the pool.
    void* allocate(std::size_t size) override;
    void free(void* block, std::size_t size) override;

    // Objects per block (the timer manager sets it to the maximum number of timers).
    void setObjectsPerBlock(std::int32_t count);
    void setGrowWarning(bool on);
    std::int32_t getBlockCount() const;
    std::int32_t getFreeCount() const;

private:
    struct FreeObject {
        FreeObject* next;
    };
    struct BlockRecord {
        BlockRecord* next;
        void* block;
    };

    bool isPoolSize(std::size_t size) const { return size == 0 || size == objectSize_; }
    void grow();

    std::size_t objectSize_;
    FreeObject* freeList_ = nullptr;
    std::int32_t objectsPerBlock_ = 0;
    bool growWarning_ = true;
    BlockRecord* blocks_ = nullptr;
    OMProtected protection_;
};

}  // namespace OXF
