// A queue of untyped items (the framework puts events) that one thread reads and any thread
// fills: the reader takes items with get until it yields null and then pends.
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

template <class T>
class OMList;
class IOxfEventGenerationParams;

class OMOSMessageQueue {
public:
    virtual ~OMOSMessageQueue() = default;

    // The oldest item, removed; null when the queue is empty.
    virtual void* get() = 0;
    // Empties the list and appends every queued item, newest first, without removing any.
    virtual void getMessageList(OMList<void*>& list) = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isFull() const = 0;
    // Returns once the queue is not empty.
    virtual void pend() = 0;
    // Whether pendUntil keeps to its time (the platform's queue does); the default pends
    // without a limit.
    virtual bool pendsUntil() const { return false; }
    // Returns once the queue is not empty (true), or when the steady clock reaches the time
    // (nanoseconds) or the reader is woken (false).
    virtual bool pendUntil(std::int64_t)
    {
        pend();
        return true;
    }
    // Ends a pend of the reader as if an item had come; nothing when it does not pend (its
    // next pend then returns at once, and once only).
    virtual void wakeReader() {}
    // Appends the item; false when a queue that may not grow is full.
    virtual bool put(void* item, bool fromInterrupt) = 0;
    // put with the flag the parameters carry.
    virtual bool putWithParams(void* item, const IOxfEventGenerationParams& params);
    // Has no effect on this platform.
    virtual void setOwnerThreadId(OMOSThreadId id);
    // Under the queue's lock, replaces every queued item, oldest first, by what replace returns
    // for it (the item itself to keep it); the reader cannot take an item meanwhile.
    virtual void replaceItems(void* (*replace)(void* item, void* context), void* context) = 0;
};

}  // namespace OXF
