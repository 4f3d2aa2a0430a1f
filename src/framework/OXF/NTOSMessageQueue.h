// The message queue of the OS layer: a ring-buffer queue guarded by its own mutex, with an event
// flag that is signalled when the queue goes from empty to non-empty and reset when a get
// empties it, so a reader that drains the queue before it pends never misses an item. The
// reader's own puts (an object sending to one on its own thread) signal nothing: the reader
// is running and looks again before it pends. A put inside an OMDeferredWakeUps scope signals
// when the scope ends.
//
// The reader takes everything in the ring under one lock into a batch of its own and gets the
// batch's items without the lock. While the ring is empty, the reader's own puts into a queue
// that may grow go straight to the end of its batch, also without the lock: nothing that others
// queued is older. The batch is part of the queue: counts, the message list and replaceItems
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
    bool pendsUntil() const override { return true; }
    bool pendUntil(std::int64_t steadyNs) override;
    void wakeReader() override { flag_.signal(); }
    bool put(void* item, bool fromInterrupt) override;
    void replaceItems(void* (*replace)(void* item, void* context), void* context) override;
    // The reader's thread.
    void setOwnerThreadId(OMOSThreadId id) override;

    // The flag the reader pends on.
    OMOSEventFlag& getEventFlag() { return flag_; }

private:
    // Bits of state_.
    static constexpr std::uint8_t emptyMark = 1;  // ring and batch are empty
    static constexpr std::uint8_t ringUsed = 2;   // the ring holds items
    // Set in next_ while replaceItems works on the batch: the reader then takes under the lock.
    static constexpr std::uint64_t held = std::uint64_t{1} << 63;

    // Signals the reader (now or when a held wake-up is given).
    static void wake(void* queue);
    // The reader's own put to the end of its batch; false when it must go through the ring.
    bool putOwn(void* item);
    // Under the lock: the batch's next item or the ring's first one; refills the batch from the
    // ring when it runs out and marks the queue empty when nothing is left.
    void* takeLocked();
    // Under the lock: whether a fixed queue holds as many items as it may.
    bool atLimit() const;
    // Under the lock: holds next_ while visit(taken, end) reads or changes the batch's items.
    template <class Visit>
    void holdBatch(Visit visit);
    void*& slot(std::uint64_t position) { return batch_[position & (batch_.size() - 1)]; }

    OMQueue<void*> queue_;
    const bool dynamic_;
    mutable std::mutex mutex_;
    NTOSEventFlag flag_;
    std::atomic<std::int32_t> signalling_{0};
    // The reader changes it without the lock only while ringUsed is clear; others under the lock.
    std::atomic<std::uint8_t> state_{emptyMark};
    std::atomic<OMOSThreadId> owner_{0};

    // The reader's batch, a ring of a power-of-two size: positions [next_, end_) are still
    // queued. Only the reader writes batch_ and end_ (and grows batch_ only under the lock);
    // replaceItems changes queued items under the lock while next_ is held.
    alignas(64) std::atomic<std::uint64_t> next_{0};
    std::atomic<std::uint64_t> end_{0};
    std::vector<void*> batch_;
};

}  // namespace OXF
