/*
 * Serves node-sized requests from three pools held in atomic pointers, picked by the requested
 * size alone. The pools must be created before the first allocation, and a block must come back
 * with a size that picks the same pool. A size too large for all three goes to the empty hook, or
 * to CBadAlloc when there is no hook.
 */
#include "framework/MMU/CContainerPoolCollection.h"

#include <atomic>

#include "framework/MMU/CBadAlloc.h"
#include "framework/TCSI/Assertion.h"

namespace MMU {

namespace {

std::atomic<CUntypedMemPool*> s_pools[3];

// The pool for a size: 0 list, 1 set, 2 map, 3 none.
int poolFor(std::size_t size)
{
    // With 8-byte pointers the limits are 24, 40 and 56, so 32 bytes come from the set pool.
    if (size <= CContainerPoolCollection::kListNodeSize) return 0;
    if (size <= CContainerPoolCollection::kSetNodeSize) return 1;
    if (size <= CContainerPoolCollection::kMapNodeSize) return 2;
    return 3;
}

CUntypedMemPool& pool(int which)
{
    CUntypedMemPool* p = s_pools[which].load(std::memory_order_acquire);
    QEL_ASSERT(p != nullptr);
    return *p;
}

}  // namespace

void CContainerPoolCollection::createPools()
{
    QEL_ASSERT(s_pools[0].load() == nullptr);
    s_pools[0].store(new CUntypedMemPool(kBlockCount, kListNodeSize, "listNodePool"));
    s_pools[1].store(new CUntypedMemPool(kBlockCount, kSetNodeSize, "setNodePool"));
    s_pools[2].store(new CUntypedMemPool(kBlockCount, kMapNodeSize, "mapNodePool"));
}

void CContainerPoolCollection::deletePools()
{
    // Clearing the pointers lets createPools run again and makes a later use fail the check in
    // pool().
    for (auto& p : s_pools) delete p.exchange(nullptr);
}

void* CContainerPoolCollection::allocate(std::size_t size)
{
    const int which = poolFor(size);
    if (which == 3) {
        static const char kInvalid[] = "CContainerPoolCollection::allocate - invalid size requested";
        if (CUntypedMemPool::EmptyHook hook = CUntypedMemPool::getEmptyHook()) {
            hook(kInvalid, static_cast<std::int32_t>(size));
        } else {
            CBadAlloc{kInvalid};
        }
        // Reached after a hook that returned; CBadAlloc does not come back.
        return nullptr;
    }
    return pool(which).allocate();
}

void CContainerPoolCollection::free(void* block, std::size_t size)
{
    if (block == nullptr) return;
    const int which = poolFor(size);
    QEL_ASSERT(which != 3);  // no pool hands out blocks of that size
    pool(which).free(block);
}

std::array<CUntypedMemPool::Statistics, 3> CContainerPoolCollection::getStatistics()
{
    return {pool(0).getStatistics(), pool(1).getStatistics(), pool(2).getStatistics()};
}

}  // namespace MMU
