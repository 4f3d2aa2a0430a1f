#include "framework/OXF/OMEvent.h"

#include "framework/OXF/IOxfMemoryAllocator.h"
#include "framework/OXF/OXF.h"

namespace OXF {

OMEvent::OMEvent(std::int16_t id, IOxfReactive* destination) : id_(id), destination_(destination) {}

OMEvent::~OMEvent()
{
    destination_ = nullptr;
}

void* OMEvent::operator new(std::size_t size)
{
    return getMemoryManager()->allocate(size);
}

void OMEvent::operator delete(void* block, std::size_t size)
{
    getMemoryManager()->free(block, size);
}

void OMEvent::disposeIfDynamic()
{
    if (deleteAfterConsume_) delete this;
}

}  // namespace OXF
