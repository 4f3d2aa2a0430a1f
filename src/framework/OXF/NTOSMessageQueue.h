// The message queue of the OS layer: a ring-buffer queue guarded by its own mutex, with an event
// flag that is signalled when the queue goes from empty to non-empty and reset when a get
// empties it, so a reader that drains the queue before it pends never misses an item. The
// reader's own puts (an object sending to one on its own thread) signal nothing: the reader
// is running and looks again before it pends. A put inside an OMDeferredWakeUps scope signals
// when the scope ends.
//
// The reader takes everything in the ring under one lock into a batch of its own and takes the
// batch's items without the lock, except the last one (which decides whether the queue is now
// empty). The batch is still part of the queue: counts, the message list and replaceItems
// include it, oldest first.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "framework/OXF/NTOSEventFlag.h"
#include "framework/OXF/OMOSMessageQueue.h"
#include "framework/OXF/OMQueue.h"

namespace OXF {

class NTOSMessageQueue final : public OMOSMessageQueue {
public:
    NTOSMessageQueue(bool dynamic, std::int32_t initialSize);
    ~NTOSMessageQueue() override;
    NTOSMessageQueue(const NTOSMessageQueue&) = delete;
    NTOSMessageQueue& operator=(const NTOSMessageQueue&) = delete;

    void* get() override;
    void getMessageList(OMList<void*>& list) override;
    bool isEmpty() const override;
    bool isFull() const override;
    void pend() override;
    bool put(void* item, bool fromInterrupt) override;
    void replaceItems(void* (*replace)(void* item, void* context), void* context) override;
    // The reader's thread.
    void setOwnerThreadId(OMOSThreadId id) override;

    // The flag the reader pends on.
    OMOSEventFlag& getEventFlag() { return flag_; }

private:
    // Set in next_ while replaceItems works on the batch: the reader then takes under the lock.
    static constexpr std::uint32_t held = 0x80000000u;

    // Signals the reader (now or when a held wake-up is given).
    static void wake(void* queue);
    // Under the lock: the last batch item or the ring's first one; refills the batch from the
    // ring when it runs out and marks the queue empty when nothing is left.
    void* takeLocked();
    // Under the lock: whether a fixed queue holds as many items as it may.
    bool atLimit() const;

    OMQueue<void*> queue_;
    const bool dynamic_;
    mutable std::mutex mutex_;
    NTOSEventFlag flag_;
    std::atomic<std::int32_t> signalling_{0};
    // Whether ring and batch are both empty; changed only under the lock.
    std::atomic<bool> empty_{true};
    std::atomic<OMOSThreadId> owner_{0};

    // The reader's batch: items [next_, end_) of batch_ are still queued. batch_ and end_ change
    // only under the lock; next_ also moves without it, by the reader alone.
    alignas(64) std::atomic<std::uint32_t> next_{0};
    std::atomic<std::uint32_t> end_{0};
    std::vector<void*> batch_;
};

}  // namespace OXF
