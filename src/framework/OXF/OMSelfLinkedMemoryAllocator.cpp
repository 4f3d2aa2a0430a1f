/*
 * Hands out fixed-size slots from a free list and refills the list one block at a time. The next
 * pointer of a free slot lies in the slot's own memory, while a separate record per block lets the
 * destructor find the blocks again. Allocation, release and the counts take the same lock, which
 * does nothing when the pool was made without thread safety.
 */
#include "framework/OXF/OMSelfLinkedMemoryAllocator.h"

#include <algorithm>

#include "framework/OXF/OXF.h"

namespace OXF {

namespace {

constexpr std::size_t objectAlignment = alignof(std::max_align_t);

// Rounds up to the strictest standard alignment, so each slot in a block is aligned; with an
// alignment of 16, 40 bytes become 48. The minimum of one pointer leaves room for the free-list
// link.
std::size_t slotSize(std::size_t objectSize)
{
    const std::size_t size = std::max(objectSize, sizeof(void*));
    return (size + objectAlignment - 1) / objectAlignment * objectAlignment;
}

}  // namespace

OMSelfLinkedMemoryAllocator::OMSelfLinkedMemoryAllocator(std::size_t objectSize, bool threadSafe)
    : objectSize_(objectSize), protection_(threadSafe)
{
}

// Blocks go back whether or not their objects were released, so no pool object may be used after
// this.
OMSelfLinkedMemoryAllocator::~OMSelfLinkedMemoryAllocator()
{
    while (BlockRecord* record = blocks_) {
        blocks_ = record->next;
        getMemoryManager()->free(record->block, slotSize(objectSize_) * objectsPerBlock_);
        getMemoryManager()->free(record, sizeof(BlockRecord));
    }
}

void* OMSelfLinkedMemoryAllocator::allocate(std::size_t size)
{
    if (!isPoolSize(size)) return getMemoryManager()->allocate(size);
    OMResourceGuard guard(protection_);
    if (!freeList_) grow();
    FreeObject* object = freeList_;
    if (!object) return getMemoryManager()->allocate(objectSize_);
    freeList_ = object->next;
    return object;
}

// The size must match the one given to allocate, since it alone decides whether the block joins
// the free list or returns to the memory manager.
void OMSelfLinkedMemoryAllocator::free(void* block, std::size_t size)
{
    if (!block) return;
    if (!isPoolSize(size)) {
        getMemoryManager()->free(block, size);
        return;
    }
    OMResourceGuard guard(protection_);
    auto* object = static_cast<FreeObject*>(block);
    // The link overwrites the first bytes of the released object; the slot released last is reused
    // first.
    object->next = freeList_;
    freeList_ = object;
}

// Runs with the pool's lock already held by allocate.
void OMSelfLinkedMemoryAllocator::grow()
{
    // The grow hook (growWarning_) has nothing to report in this system.
    if (objectsPerBlock_ <= 0) return;
    const std::size_t slot = slotSize(objectSize_);
    auto* block = static_cast<unsigned char*>(getMemoryManager()->allocate(slot * objectsPerBlock_));
    auto* record = static_cast<BlockRecord*>(getMemoryManager()->allocate(sizeof(BlockRecord)));
    record->next = blocks_;
    record->block = block;
    blocks_ = record;
    // Chained in address order.
    for (std::int32_t index = objectsPerBlock_ - 1; index >= 0; --index) {
        auto* object = reinterpret_cast<FreeObject*>(block + slot * index);
        object->next = freeList_;
        freeList_ = object;
    }
}

void OMSelfLinkedMemoryAllocator::setObjectsPerBlock(std::int32_t count)
{
    OMResourceGuard guard(protection_);
    // Blocks already made keep their size; the destructor frees them with the first size.
    if (!blocks_) objectsPerBlock_ = count;
}

void OMSelfLinkedMemoryAllocator::setGrowWarning(bool on)
{
    growWarning_ = on;
}

std::int32_t OMSelfLinkedMemoryAllocator::getBlockCount() const
{
    OMResourceGuard guard(protection_);
    std::int32_t count = 0;
    for (const BlockRecord* record = blocks_; record; record = record->next) ++count;
    return count;
}

std::int32_t OMSelfLinkedMemoryAllocator::getFreeCount() const
{
    OMResourceGuard guard(protection_);
    std::int32_t count = 0;
    for (const FreeObject* object = freeList_; object; object = object->next) ++count;
    return count;
}

}  // namespace OXF
