#include "framework/OXF/NTOSMessageQueue.h"

#include <mutex>

namespace OXF {

NTOSMessageQueue::NTOSMessageQueue(bool dynamic, std::int32_t initialSize) : queue_(dynamic, initialSize) {}

bool NTOSMessageQueue::put(void* item, bool)
{
    std::lock_guard lock(mutex_);
    const bool wasEmpty = queue_.isEmpty();
    const bool added = queue_.put(item);
    if (added && wasEmpty) flag_.signal();
    return added;
}

void* NTOSMessageQueue::get()
{
    std::lock_guard lock(mutex_);
    if (queue_.isEmpty()) return nullptr;
    void* item = queue_.get();
    if (queue_.isEmpty()) flag_.reset();
    return item;
}

void NTOSMessageQueue::pend()
{
    if (isEmpty()) flag_.wait(OMOSEventFlag::waitForever);
}

void NTOSMessageQueue::getMessageList(OMList<void*>& list)
{
    std::lock_guard lock(mutex_);
    queue_.copyNewestFirst(list);
}

void NTOSMessageQueue::replaceItems(void* (*replace)(void* item, void* context), void* context)
{
    std::lock_guard lock(mutex_);
    queue_.replaceEach([&](void* item) { return replace(item, context); });
}

bool NTOSMessageQueue::isEmpty() const
{
    std::lock_guard lock(mutex_);
    return queue_.isEmpty();
}

bool NTOSMessageQueue::isFull() const
{
    std::lock_guard lock(mutex_);
    return queue_.isFull();
}

}  // namespace OXF
