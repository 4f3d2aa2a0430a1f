// A timeout: an event with id -2 that the timer manager sends to its destination when its delay
// has passed. Cancelling only marks it; a cancelled timeout is never delivered and is deleted
// when it falls due or is taken from its queue. Timeouts come from the timeout pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/OXF/OMEvent.h"

namespace OXF {

class OMSelfLinkedMemoryAllocator;

class OMTimeout : public OMEvent {
public:
    OMTimeout();
    OMTimeout(IOxfReactive* destination, std::int32_t delayMs);
    OMTimeout(const OMTimeout& other);
    OMTimeout& operator=(const OMTimeout&) = delete;
    // Tells the destination (onTimeoutDestroyed), so that it can forget a timeout it holds.
    ~OMTimeout() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
    // The pool of timeouts, blocks of the maximum number of timers.
    static OMSelfLinkedMemoryAllocator& pool();

    // Clears the destination and marks the timeout cancelled, in step with the timer manager's
    // tick (under its heap lock).
    void cancel() override;
    bool isCancelled() const override { return cancelled_; }
    std::int32_t getDelay() const override { return delay_; }
    void setDelay(std::int32_t milliseconds) override { delay_ = milliseconds; }
    std::uint32_t getDueTime() const override { return dueTime_; }
    void setDueTime(std::uint32_t milliseconds) override { dueTime_ = milliseconds; }

private:
    bool cancelled_ = false;
    std::int32_t delay_ = 0;
    std::uint32_t dueTime_ = 0;
    std::int32_t reservedTimeoutValue_ = 0;
};

}  // namespace OXF
