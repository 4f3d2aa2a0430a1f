/*
 * Creates, cancels and frees timeouts, whose memory comes from one shared pool; cancelling cuts
 * the link to the destination, so the later destruction no longer reports to it.
 */
#include "framework/OXF/OMTimeout.h"

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/OMSelfLinkedMemoryAllocator.h"
#include "framework/OXF/OMTimerManager.h"

namespace OXF {

OMTimeout::OMTimeout() : OMEvent(OMTimeoutEventId) {}

OMTimeout::OMTimeout(IOxfReactive* destination, std::int32_t delayMs)
    : OMEvent(OMTimeoutEventId, destination), delay_(delayMs)
{
}

OMTimeout::OMTimeout(const OMTimeout& other)
    : OMEvent(other),
      cancelled_(other.cancelled_),
      delay_(other.delay_),
      dueTime_(other.dueTime_),
      reservedTimeoutValue_(other.reservedTimeoutValue_)
{
}

OMTimeout::~OMTimeout()
{
    // A destination still set here must be alive, as it is called with the dying timeout.
    if (IOxfReactive* destination = getDestination()) destination->onTimeoutDestroyed(this);
    reservedTimeoutValue_ = 0;
}

OMSelfLinkedMemoryAllocator& OMTimeout::pool()
{
    // Never deleted, so a timeout freed during static destruction still finds its pool.
    static OMSelfLinkedMemoryAllocator* timeouts = new OMSelfLinkedMemoryAllocator(sizeof(OMTimeout), true);
    return *timeouts;
}

void* OMTimeout::operator new(std::size_t size)
{
    return pool().allocate(size);
}

void OMTimeout::operator delete(void* block, std::size_t size)
{
    pool().free(block, size);
}

void OMTimeout::cancel()
{
    // Held over both writes, so code under the same lock sees neither or both.
    OMTimerManager::HeapLock lock;
    setDestination(nullptr);
    cancelled_ = true;
}

}  // namespace OXF
