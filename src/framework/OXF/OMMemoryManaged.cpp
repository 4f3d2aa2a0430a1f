/*
 * Both operators ask for the manager on each call, so blocks are freed by whichever is installed
 * then.
 */
#include "framework/OXF/OMMemoryManaged.h"

#include "framework/OXF/IOxfMemoryAllocator.h"
#include "framework/OXF/OXF.h"

namespace OXF {

void* OMMemoryManaged::operator new(std::size_t size)
{
    return getMemoryManager()->allocate(size);
}

void OMMemoryManaged::operator delete(void* block, std::size_t size)
{
    getMemoryManager()->free(block, size);
}

}  // namespace OXF
