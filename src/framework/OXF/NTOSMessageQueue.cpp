#include "framework/OXF/NTOSMessageQueue.h"

#include <mutex>
#include <thread>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "platform/Thread.h"

namespace OXF {

NTOSMessageQueue::NTOSMessageQueue(bool dynamic, std::int32_t initialSize) : queue_(dynamic, initialSize) {}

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

bool NTOSMessageQueue::put(void* item, bool)
{
    const OMOSThreadId owner = owner_.load(std::memory_order_relaxed);
    const bool fromReader = owner != 0 && owner == callingThread();
    bool signal = false;
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = queue_.isEmpty();
        added = queue_.put(item);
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
    std::lock_guard lock(mutex_);
    if (queue_.isEmpty()) return nullptr;
    void* item = queue_.get();
    if (queue_.isEmpty()) {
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
