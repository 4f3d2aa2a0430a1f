/*
 * Passes blocks to the global array new and delete; a failed allocation throws std::bad_alloc
 * instead of returning null.
 */
#include "framework/OXF/OMMemoryManager.h"

#include <new>

namespace OXF {

void* OMMemoryManager::allocate(std::size_t size)
{
    return ::operator new[](size);
}

void OMMemoryManager::free(void* block, std::size_t)
{
    ::operator delete[](block);
}

OMMemoryManager& OMMemoryManager::getDefault()
{
    static OMMemoryManager* manager = new OMMemoryManager();
    return *manager;
}

}  // namespace OXF
