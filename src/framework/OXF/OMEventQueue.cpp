/*
 * Presents an OS message queue of untyped pointers as a queue of events. The constructor gets it
 * from the OS factory, and calls are forwarded to it until destroy deletes it. From then on the
 * queue reports itself both empty and full, get returns null, put refuses and pend returns at
 * once.
 */
#include "framework/OXF/OMEventQueue.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSMessageQueue.h"
#include "framework/OXF/OXF.h"

namespace OXF {

OMEventQueue::OMEventQueue(std::int32_t initialCapacity, bool mayGrow)
    : queue_(getOSFactory()->createMessageQueue(mayGrow, initialCapacity))
{
}

OMEventQueue::~OMEventQueue()
{
    destroy();
}

IOxfEvent* OMEventQueue::get()
{
    return queue_ ? static_cast<IOxfEvent*>(queue_->get()) : nullptr;
}

void OMEventQueue::getMessageList(OMList<void*>& list)
{
    if (queue_) queue_->getMessageList(list);
}

bool OMEventQueue::isEmpty() const
{
    return queue_ ? queue_->isEmpty() : true;
}

bool OMEventQueue::isFull() const
{
    return queue_ ? queue_->isFull() : true;
}

void OMEventQueue::pend()
{
    if (queue_) queue_->pend();
}

bool OMEventQueue::pendsUntil() const
{
    return queue_ != nullptr && queue_->pendsUntil();
}

bool OMEventQueue::pendUntil(std::int64_t steadyNs)
{
    // Without a queue this returns true at once, although get then returns null.
    return queue_ ? queue_->pendUntil(steadyNs) : true;
}

void OMEventQueue::wakeReader()
{
    if (queue_) queue_->wakeReader();
}

bool OMEventQueue::put(IOxfEvent* event, const IOxfEventGenerationParams& params)
{
    return queue_ ? queue_->putWithParams(event, params) : false;
}

void OMEventQueue::replaceEvents(IOxfEvent* (*replace)(IOxfEvent* event, void* context), void* context)
{
    if (!queue_) return;
    // A plain function pointer can capture nothing, so the typed function and its context travel
    // together through the one context pointer.
    struct Call {
        IOxfEvent* (*replace)(IOxfEvent*, void*);
        void* context;
    } call{replace, context};
    queue_->replaceItems(
        [](void* item, void* raw) -> void* {
            auto* c = static_cast<Call*>(raw);
            return c->replace(static_cast<IOxfEvent*>(item), c->context);
        },
        &call);
}

void OMEventQueue::setOwnerThreadId(OMOSThreadId id)
{
    if (queue_) queue_->setOwnerThreadId(id);
}

void OMEventQueue::destroy()
{
    // Lets destroy run twice, as the destructor calls it again after an explicit call.
    if (!queue_) return;
    // Events queued after the loop ended are deleted with the queue.
    while (IOxfEvent* event = static_cast<IOxfEvent*>(queue_->get())) event->disposeIfDynamic();
    delete queue_;
    queue_ = nullptr;
}

}  // namespace OXF
