// The message queue of the OS layer: a ring-buffer queue guarded by its own mutex, with an event
// flag that is signalled when the queue goes from empty to non-empty and reset when a get
// empties it, so a reader that drains the queue before it pends never misses an item. The
// reader's own puts (an object sending to one on its own thread) signal nothing: the reader
// is running and looks again before it pends. A put inside an OMDeferredWakeUps scope signals
// when the scope ends.
#pragma once

#include <atomic>
#include <mutex>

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
    // Signals the reader (now or when a held wake-up is given).
    static void wake(void* queue);

    OMQueue<void*> queue_;
    mutable std::mutex mutex_;
    NTOSEventFlag flag_;
    std::atomic<std::int32_t> signalling_{0};
    std::atomic<bool> empty_{true};
    std::atomic<OMOSThreadId> owner_{0};
};

}  // namespace OXF
