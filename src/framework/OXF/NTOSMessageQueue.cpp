#include "framework/OXF/NTOSMessageQueue.h"

#include <mutex>
#include <thread>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "platform/Thread.h"

namespace OXF {

NTOSMessageQueue::NTOSMessageQueue(bool dynamic, std::int32_t initialSize)
    : queue_(dynamic, initialSize), dynamic_(dynamic)
{
}

NTOSMessageQueue::~NTOSMessageQueue()
{
    // A put signals after it has let go of the lock, or later (OMDeferredWakeUps); the flag
    // must outlive that signal.
    OMDeferredWakeUps::giveNow(this);
    while (signalling_.load() != 0) std::this_thread::yield();
}

namespace {

// The calling thread's id, asked of the system once per thread.
OMOSThreadId callingThread()
{
    static thread_local const OMOSThreadId self = host::currentThreadId();
    return self;
}

}  // namespace

void NTOSMessageQueue::wake(void* queue)
{
    auto* self = static_cast<NTOSMessageQueue*>(queue);
    self->flag_.signal();
    self->signalling_.fetch_sub(1);
}

void NTOSMessageQueue::setOwnerThreadId(OMOSThreadId id)
{
    owner_.store(id, std::memory_order_relaxed);
}

bool NTOSMessageQueue::atLimit() const
{
    if (dynamic_) return false;
    const std::uint32_t taken = next_.load(std::memory_order_relaxed);
    const auto inBatch = static_cast<std::int32_t>(end_.load(std::memory_order_relaxed) - taken);
    return queue_.isFull() || queue_.getCount() + inBatch + 1 >= queue_.getCapacity();
}

bool NTOSMessageQueue::put(void* item, bool)
{
    const OMOSThreadId owner = owner_.load(std::memory_order_relaxed);
    const bool fromReader = owner != 0 && owner == callingThread();
    bool signal = false;
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = empty_.load(std::memory_order_relaxed);
        added = !atLimit() && queue_.put(item);
        if (added && wasEmpty) {
            // The lock orders it against the reader's get and the flag.
            empty_.store(false, std::memory_order_release);
            signal = !fromReader;
            if (signal) signalling_.fetch_add(1);
        }
    }
    // Signalled outside the lock, so that the woken reader does not run into it. A get that
    // empties the queue in between resets the flag first; the late signal then only makes the
    // reader look once more.
    if (signal && !OMDeferredWakeUps::hold(this, &wake)) wake(this);
    return added;
}

void* NTOSMessageQueue::get()
{
    std::uint32_t taken = next_.load(std::memory_order_relaxed);
    // Held makes taken too large, so a canceller at work sends the reader to the lock.
    if (taken + 1 < end_.load(std::memory_order_relaxed) &&
        next_.compare_exchange_strong(taken, taken + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        return batch_[taken];
    }
    // Empty: the last get that emptied the queue reset the flag under the lock, so a put after
    // it signals; a pend that follows this get cannot miss it.
    if (taken == end_.load(std::memory_order_relaxed) && empty_.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard lock(mutex_);
    return takeLocked();
}

void* NTOSMessageQueue::takeLocked()
{
    std::uint32_t taken = next_.load(std::memory_order_relaxed);
    std::uint32_t end = end_.load(std::memory_order_relaxed);
    void* item = nullptr;
    if (taken < end) item = batch_[taken++];
    if (taken == end && !queue_.isEmpty()) {
        batch_.clear();
        while (!queue_.isEmpty()) batch_.push_back(queue_.get());
        taken = 0;
        end = static_cast<std::uint32_t>(batch_.size());
        end_.store(end, std::memory_order_relaxed);
        if (!item) item = batch_[taken++];
    }
    next_.store(taken, std::memory_order_relaxed);
    if (item && taken == end) {
        empty_.store(true, std::memory_order_release);
        flag_.reset();
    }
    return item;
}

void NTOSMessageQueue::pend()
{
    // Takes no lock: the reader only needs to know whether to wait.
    if (empty_.load(std::memory_order_acquire)) flag_.wait(OMOSEventFlag::waitForever);
}

void NTOSMessageQueue::getMessageList(OMList<void*>& list)
{
    std::lock_guard lock(mutex_);
    const std::uint32_t taken = next_.load(std::memory_order_acquire);
    queue_.copyNewestFirst(list);
    for (std::uint32_t index = end_.load(std::memory_order_relaxed); index > taken; --index) list.add(batch_[index - 1]);
}

void NTOSMessageQueue::replaceItems(void* (*replace)(void* item, void* context), void* context)
{
    std::lock_guard lock(mutex_);
    // The reader takes nothing from the batch until the held mark is gone.
    const std::uint32_t taken = next_.fetch_or(held, std::memory_order_acquire);
    const std::uint32_t end = end_.load(std::memory_order_relaxed);
    for (std::uint32_t index = taken; index < end; ++index) batch_[index] = replace(batch_[index], context);
    next_.store(taken, std::memory_order_release);
    queue_.replaceEach([&](void* item) { return replace(item, context); });
}

bool NTOSMessageQueue::isEmpty() const
{
    std::lock_guard lock(mutex_);
    return empty_.load(std::memory_order_relaxed);
}

bool NTOSMessageQueue::isFull() const
{
    std::lock_guard lock(mutex_);
    return atLimit();
}

}  // namespace OXF
