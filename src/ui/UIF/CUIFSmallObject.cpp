/*
 * Routes creation and deletion of the derived objects to the shared small-object allocator, with
 * the object's size passed both ways.
 */
#include "ui/UIF/CUIFSmallObject.h"

#include "ui/UIF/CUIFSmallObjectAllocator.h"

namespace UIF {

CUIFSmallObject::~CUIFSmallObject() = default;

void* CUIFSmallObject::operator new(std::size_t size)
{
    return CUIFSmallObjectAllocator::instance().allocate(size);
}

void CUIFSmallObject::operator delete(void* block, std::size_t size)
{
    if (block) CUIFSmallObjectAllocator::instance().deallocate(block, size);
}

}  // namespace UIF
