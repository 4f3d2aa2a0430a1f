// The event queue of a framework thread: one OS message queue of events, filled by any thread,
// read by the owning thread (get until null, then pend).
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class IOxfEvent;
class IOxfEventGenerationParams;
class OMOSMessageQueue;
template <class T>
class OMList;

class OMEventQueue {
public:
    OMEventQueue(std::int32_t initialCapacity, bool mayGrow);
    ~OMEventQueue();
    OMEventQueue(const OMEventQueue&) = delete;
    OMEventQueue& operator=(const OMEventQueue&) = delete;

    // The oldest event, removed; null when the queue is empty.
    IOxfEvent* get();
    // Copies of the queued events, newest first.
    void getMessageList(OMList<void*>& list);
    // Always 0 on this platform.
    int getOSQueueInfo() const { return 0; }
    bool isEmpty() const;
    bool isFull() const;
    // Blocks until the queue is not empty.
    void pend();
    // Whether pendUntil keeps to its time.
    bool pendsUntil() const;
    // Blocks until the queue is not empty (true), the steady clock reaches the time in
    // nanoseconds or wakeReader is called (false).
    bool pendUntil(std::int64_t steadyNs);
    void wakeReader();
    bool put(IOxfEvent* event, const IOxfEventGenerationParams& params);
    // Under the queue's lock, replaces every queued event by what replace returns for it.
    void replaceEvents(IOxfEvent* (*replace)(IOxfEvent* event, void* context), void* context);
    void setOwnerThreadId(OMOSThreadId id);
    // Deletes the queue (and every dynamic event still in it); afterwards put refuses.
    void destroy();

private:
    OMOSMessageQueue* queue_;
};

}  // namespace OXF
