// The events the statechart run time carries: a 16-bit id, a destination reactive object and two
// ownership flags. Package events derive from OMEvent (most simply through OMEventOf) and travel
// through a thread's queue to their destination, which tests them with isTypeOf.
#pragma once

#include <cstdint>

#include "framework/OXF/OMMemoryManaged.h"

namespace OXF {

class IOxfReactive;
class IOxfTimeout;

// Ids of the framework's own events; package events use positive ids.
enum OMFrameworkEventId : std::int16_t {
    OMNullEventId = -1,            // offered during completion (null) steps
    OMTimeoutEventId = -2,         // a timeout expiring for its destination
    OMCancelledEventId = -3,       // a queued event whose destination's events were cancelled
    OMStartBehaviorEventId = -5,   // runs the null steps after the default transitions
    OMEndThreadEventId = -6,       // ends a thread's loop
    OMCloseHandleEventId = -7,     // carries a thread handle to the handle closer
    OMDelayEventId = -8,           // wakes a thread sleeping in framework time
    OMTerminationEventId = -9,     // drives deletion of a terminating reactive object
    OMThreadManagerEventId = -10,  // reserved for the thread manager
};

class IOxfEvent {
public:
    virtual ~IOxfEvent() = default;
    // Deletes the event when it is to be deleted after consumption.
    virtual void disposeIfDynamic() = 0;
    virtual bool isFrameworkEvent() const = 0;
    virtual bool isTypeOf(std::int16_t id) const = 0;
    virtual std::int16_t getId() const = 0;
    virtual void setId(std::int16_t id) = 0;
    virtual std::int32_t getReserved() const = 0;
    virtual void setReserved(std::int32_t value) = 0;
    virtual bool isSynchronous() const = 0;
    virtual void setSynchronous(bool synchronous) = 0;
    virtual IOxfReactive* getDestination() const = 0;
    virtual void setDestination(IOxfReactive* destination) = 0;
    // The event as a timeout; null for an event that does not answer the timeout operations.
    virtual const IOxfTimeout* asTimeout() const { return nullptr; }
};

// Every event answers the timeout operations; a plain event is never cancelled and has delay and
// due time 0.
class IOxfTimeout : public IOxfEvent {
public:
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
    virtual std::int32_t getDelay() const = 0;
    virtual void setDelay(std::int32_t milliseconds) = 0;
    virtual std::uint32_t getDueTime() const = 0;
    virtual void setDueTime(std::uint32_t milliseconds) = 0;
    const IOxfTimeout* asTimeout() const final { return this; }
};

// Events are allocated through the framework memory manager unless their class says otherwise.
class OMEvent : public IOxfTimeout, public OMMemoryManaged {
public:
    // Deleted by the dispatching thread after consumption unless setDeleteAfterConsume(false).
    explicit OMEvent(std::int16_t id = 0, IOxfReactive* destination = nullptr);
    OMEvent(const OMEvent& other) = default;
    OMEvent& operator=(const OMEvent& other) = default;
    ~OMEvent() override;

    void setDeleteAfterConsume(bool deleteAfterConsume) { deleteAfterConsume_ = deleteAfterConsume; }
    bool isDeleteAfterConsume() const { return deleteAfterConsume_; }
    void setFrameworkEvent(bool frameworkEvent) { frameworkEvent_ = frameworkEvent; }

    void disposeIfDynamic() override;
    bool isFrameworkEvent() const override { return frameworkEvent_; }
    bool isTypeOf(std::int16_t id) const override { return id == id_; }
    std::int16_t getId() const override { return id_; }
    void setId(std::int16_t id) override { id_ = id; }
    std::int32_t getReserved() const override { return reserved_; }
    void setReserved(std::int32_t value) override { reserved_ = value; }
    bool isSynchronous() const override { return synchronous_; }
    void setSynchronous(bool synchronous) override { synchronous_ = synchronous; }
    IOxfReactive* getDestination() const override { return destination_; }
    void setDestination(IOxfReactive* destination) override { destination_ = destination; }

    void cancel() override {}
    bool isCancelled() const override { return false; }
    std::int32_t getDelay() const override { return 0; }
    void setDelay(std::int32_t) override {}
    std::uint32_t getDueTime() const override { return 0; }
    void setDueTime(std::uint32_t) override {}

private:
    std::int16_t id_;
    bool deleteAfterConsume_ = true;
    bool frameworkEvent_ = false;
    std::int32_t reserved_ = 0;
    bool synchronous_ = false;
    IOxfReactive* destination_;
};

// The shape of a package event: a class with one fixed id that its isTypeOf compares against,
// served from a pool of its own (framework/MMU/ClassPool.h):
//
//   struct evLampSwitch : OXF::OMEventOf<2701> {
//       QEL_DECLARE_POOL(evLampSwitch);
//       explicit evLampSwitch(bool on) : on(on) {}
//       bool on;
//   };
//   QEL_DEFINE_POOL(evLampSwitch, 8);   // in the package's source
//   ...  lamp->send(new evLampSwitch(true));
//   ...  if (getCurrentEvent()->isTypeOf(evLampSwitch::eventId)) ...
template <std::int16_t Id>
class OMEventOf : public OMEvent {
public:
    static constexpr std::int16_t eventId = Id;

    OMEventOf() : OMEvent(0, nullptr) { setId(Id); }
    bool isTypeOf(std::int16_t id) const override { return id == Id; }
};

}  // namespace OXF
