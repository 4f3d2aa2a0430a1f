#include "framework/OXF/NTOSMessageQueue.h"

#include <bit>
#include <mutex>
#include <thread>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "platform/Thread.h"

namespace OXF {

namespace {

constexpr std::size_t firstBatchSize = 64;

// The calling thread's id, asked of the system once per thread.
OMOSThreadId callingThread()
{
    static thread_local const OMOSThreadId self = host::currentThreadId();
    return self;
}

}  // namespace

NTOSMessageQueue::NTOSMessageQueue(bool dynamic, std::int32_t initialSize)
    : queue_(dynamic, initialSize), dynamic_(dynamic), batch_(firstBatchSize, nullptr)
{
}

NTOSMessageQueue::~NTOSMessageQueue()
{
    // A put signals after it has let go of the lock, or later (OMDeferredWakeUps); the flag
    // must outlive that signal.
    OMDeferredWakeUps::giveNow(this);
    while (signalling_.load() != 0) std::this_thread::yield();
}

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
    const auto inBatch = static_cast<std::int32_t>(end_.load(std::memory_order_relaxed) - next_.load(std::memory_order_relaxed));
    return queue_.isFull() || queue_.getCount() + inBatch + 1 >= queue_.getCapacity();
}

bool NTOSMessageQueue::put(void* item, bool)
{
    const OMOSThreadId owner = owner_.load(std::memory_order_relaxed);
    const bool fromReader = owner != 0 && owner == callingThread();
    if (fromReader && putOwn(item)) return true;
    bool signal = false;
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        added = !atLimit() && queue_.put(item);
        if (added) {
            // Once ringUsed is set, only a locked get changes the state.
            std::uint8_t state = state_.load(std::memory_order_relaxed);
            if ((state & ringUsed) == 0) state = state_.exchange(ringUsed);
            signal = (state & emptyMark) != 0 && !fromReader;
            if (signal) signalling_.fetch_add(1);
        }
    }
    // Signalled outside the lock, so that the woken reader does not run into it. A get that
    // empties the queue in between resets the flag first; the late signal then only makes the
    // reader look once more.
    if (signal && !OMDeferredWakeUps::hold(this, &wake)) wake(this);
    return added;
}

bool NTOSMessageQueue::putOwn(void* item)
{
    if (!dynamic_) return false;
    std::uint8_t state = state_.load(std::memory_order_acquire);
    if ((state & ringUsed) != 0) return false;
    const std::uint64_t end = end_.load(std::memory_order_relaxed);
    // Held (a canceller at work) makes the distance too large too.
    if (end - next_.load(std::memory_order_relaxed) >= batch_.size()) return false;
    slot(end) = item;
    end_.store(end + 1, std::memory_order_release);
    // A put by another thread may mark the ring first; the queue is not empty either way.
    if ((state & emptyMark) != 0) state_.compare_exchange_strong(state, 0);
    return true;
}

void* NTOSMessageQueue::get()
{
    std::uint64_t taken = next_.load(std::memory_order_relaxed);
    const std::uint64_t end = end_.load(std::memory_order_relaxed);
    // Held makes taken too large for all but the locked way.
    if (taken + 1 < end) {
        if (next_.compare_exchange_strong(taken, taken + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            return slot(taken);
        }
    } else if (taken + 1 == end) {
        // The last one: the queue is empty after it unless others have filled the ring.
        std::uint8_t state = state_.load(std::memory_order_relaxed);
        if (state == 0 &&
            next_.compare_exchange_strong(taken, taken + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            void* item = slot(taken);
            // A put that marks the ring after this sees the mark and signals after this reset.
            if (state_.compare_exchange_strong(state, emptyMark)) flag_.reset();
            return item;
        }
    } else if (taken == end && (state_.load(std::memory_order_acquire) & emptyMark) != 0) {
        // The get that emptied the queue marked it and reset the flag; a put after it signals,
        // so the pend that follows cannot miss it.
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    return takeLocked();
}

void* NTOSMessageQueue::takeLocked()
{
    std::uint64_t taken = next_.load(std::memory_order_relaxed);
    std::uint64_t end = end_.load(std::memory_order_relaxed);
    void* item = nullptr;
    if (taken < end) item = slot(taken++);
    if (taken == end && !queue_.isEmpty()) {
        const auto count = static_cast<std::size_t>(queue_.getCount());
        if (count > batch_.size()) batch_.assign(std::bit_ceil(count), nullptr);
        while (!queue_.isEmpty()) slot(end++) = queue_.get();
        end_.store(end, std::memory_order_relaxed);
        state_.store(0, std::memory_order_relaxed);
        if (!item) item = slot(taken++);
    }
    next_.store(taken, std::memory_order_relaxed);
    if (item && taken == end) {
        state_.store(emptyMark, std::memory_order_relaxed);
        flag_.reset();
    }
    return item;
}

void NTOSMessageQueue::pend()
{
    // Takes no lock: the reader only needs to know whether to wait.
    if ((state_.load() & emptyMark) != 0) flag_.wait(OMOSEventFlag::waitForever);
}

bool NTOSMessageQueue::pendUntil(std::int64_t steadyNs)
{
    if ((state_.load() & emptyMark) == 0) return true;
    return flag_.waitUntil(steadyNs) && (state_.load() & emptyMark) == 0;
}

template <class Visit>
void NTOSMessageQueue::holdBatch(Visit visit)
{
    // The reader takes nothing from the batch and puts nothing into it until next_ is let go.
    const std::uint64_t taken = next_.fetch_or(held, std::memory_order_acquire);
    const std::uint64_t end = end_.load(std::memory_order_acquire);
    visit(taken, end);
    next_.store(taken, std::memory_order_release);
}

void NTOSMessageQueue::getMessageList(OMList<void*>& list)
{
    std::lock_guard lock(mutex_);
    queue_.copyNewestFirst(list);
    holdBatch([&](std::uint64_t taken, std::uint64_t end) {
        for (std::uint64_t position = end; position > taken; --position) list.add(slot(position - 1));
    });
}

void NTOSMessageQueue::replaceItems(void* (*replace)(void* item, void* context), void* context)
{
    std::lock_guard lock(mutex_);
    holdBatch([&](std::uint64_t taken, std::uint64_t end) {
        for (std::uint64_t position = taken; position < end; ++position) slot(position) = replace(slot(position), context);
    });
    queue_.replaceEach([&](void* item) { return replace(item, context); });
}

bool NTOSMessageQueue::isEmpty() const
{
    std::lock_guard lock(mutex_);
    return (state_.load(std::memory_order_relaxed) & emptyMark) != 0;
}

bool NTOSMessageQueue::isFull() const
{
    std::lock_guard lock(mutex_);
    return atLimit();
}

}  // namespace OXF
