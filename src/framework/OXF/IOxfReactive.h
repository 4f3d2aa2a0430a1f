// The interfaces of reactive objects: IOxfEventSender (what any thread may call: send an event)
// and IOxfReactive (what the framework calls on the object's own thread). OMReactive implements
// both.
#pragma once

#include <cstdint>

namespace OXF {

class IOxfEvent;
class IOxfEventGenerationParams;
class IOxfTimeout;
class OMThread;

class IOxfEventSender {
public:
    virtual ~IOxfEventSender() = default;
    // Queues the event for this object; false (nothing queued, the event stays with the sender)
    // when it is refused.
    virtual bool send(IOxfEvent* event) = 0;
    virtual bool sendWithParams(IOxfEvent* event, const IOxfEventGenerationParams& params) = 0;
};

class IOxfReactive : public IOxfEventSender {
public:
    // Results of handleEvent and of the state classes' takeEvent.
    enum TakeEventStatus : int {
        eventNotConsumed = 0,
        eventConsumed = 1,
        instanceUnderDestruction = 2,
        instanceReachTerminate = 3,  // the thread then calls terminate
    };

    // Lets an object forget a timeout it still holds in a member; true when it was its own.
    virtual bool onTimeoutDestroyed(IOxfTimeout* timeout) = 0;
    virtual void terminate() = 0;
    virtual void setShouldTerminate() = 0;
    virtual int handleEvent(IOxfEvent* event) = 0;
    virtual void decNullConfig() = 0;
    virtual void incNullConfig() = 0;
    virtual bool startBehavior() = 0;
    virtual void onEventNotConsumed(IOxfEvent* event, bool inDispatch) = 0;
    virtual void handleEventSynchronously(IOxfEvent* event) = 0;
    // A timeout of delayMs for this object, or null when none could be set; the second argument
    // is not used.
    virtual IOxfTimeout* scheduleTimeout(std::int32_t delayMs, const char* unused) = 0;
    virtual OMThread* getThread() const = 0;
    virtual void setThreadMember(OMThread* thread) = 0;
    virtual IOxfEvent* getCurrentEvent() const = 0;
};

}  // namespace OXF
