// The one process-wide timer manager: it keeps the pending timeouts of every statechart in a heap
// ordered by due time, advances its clock (ms, unsigned 32-bit, from 0) by one tick per tick of
// its tick timer, and sends each due timeout, as an event with id -2, to its reactive object's
// thread. On a tick timer that keeps a tick clock the manager asks to be called back only at the
// tick of its earliest timeout; the ticks in between pass without a callback, and the clock
// catches up with them whenever it is read, so that every timeout falls due at the tick it
// would have fallen due at with a callback per tick.
// In simulated time the clock instead jumps to the next due time whenever no thread is busy.
#pragma once

#include <cstdint>

#include "framework/OXF/OMHeap.h"

namespace OXF {

class IOxfReactive;
class IOxfTimeout;
class OMOSMutex;
class OMOSTimer;

class OMTimerManager {
public:
    // The process-wide object: the first call with create true makes it with these values
    // (later values are ignored) and primes the timeout pool; otherwise null until it exists
    // and again after destroy.
    static OMTimerManager* instance(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime, bool create);
    static OMTimerManager* instance();
    // The timer manager when it counts busy threads (simulated time), else null: the thread
    // loops ask this, so in real time they never touch the timer manager.
    static OMTimerManager* busyCounter();
    // Stops the tick and cleans up (OXF::cleanup); instance() is null from then on. The
    // object itself stays, refusing new timeouts, since a thread may still hold it; a later
    // OXF::init takes it up again.
    static void destroy();

    virtual ~OMTimerManager();
    OMTimerManager(const OMTimerManager&) = delete;
    OMTimerManager& operator=(const OMTimerManager&) = delete;

    // Jumps the clock to the earliest timeout that is not cancelled, then fires what is due.
    virtual void advanceAndFire();
    virtual std::uint32_t getNow();
    // Creates and sets a timeout for the destination (null in timeout when refused); returns now.
    virtual std::uint32_t scheduleFor(IOxfReactive* destination, std::int32_t delayMs, IOxfTimeout*& timeout);
    virtual void resume();
    virtual void suspend();
    // Creates the locks and the tick timer (from the installed tick-timer factory, else the OS
    // factory's periodic timer, which then rests between the ticks asked for, or its idle timer
    // in simulated time).
    virtual void startTimer();
    // Sends a due timeout to its destination, naming the timer manager as sender. A timeout its
    // destination refuses (a terminating object) goes to that object's thread all the same, to
    // be dropped and deleted there.
    virtual void postTimeout(IOxfTimeout* timeout);

    // Due time = now + delay. With the heap full, cancelled timeouts are deleted to make room;
    // false when there was none.
    bool setTimeout(IOxfTimeout* timeout);
    // Busy count of dispatching threads; both do nothing in real time.
    void enterBusy();
    void leaveBusy();
    // Stops and deletes the tick timer, deletes every pending timeout and the locks, clock to 0.
    void cleanup();
    // Cancels every pending timeout of an object that is being destroyed.
    void cancelTimeoutsOf(IOxfReactive* destination);
    // Blocks the calling thread for the delay in framework time.
    void delay(std::uint32_t milliseconds);

    std::uint32_t getTick() const { return tick_; }
    std::int32_t getMaximumTimers() const { return maximumTimers_; }
    bool isRealTime() const { return realTime_; }
    bool isSuspended() const { return suspended_; }
    std::int32_t getPendingCount() const;

    // What the tick timer calls, with the timer manager as argument.
    static void tick(void* timerManager);

    // Holds the heap lock of the current timer manager, if there is one.
    class HeapLock {
    public:
        HeapLock();
        ~HeapLock();
        HeapLock(const HeapLock&) = delete;
        HeapLock& operator=(const HeapLock&) = delete;

    private:
        OMOSMutex* lock_;
    };

private:
    OMTimerManager(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime);
    // A retired manager made current again: clock 0, the given tick and kind of time.
    void revive(std::uint32_t tickMs, bool realTime);

    void lockHeap() const;
    void unlockHeap() const;
    // All under the heap lock.
    void jumpToEarliest();
    void fireDue();
    void clearTopBit();
    std::int32_t deleteCancelled();
    // The tick timer when it keeps a tick clock (real time only), else null.
    OMOSTimer* clock() const;
    // Moves the clock on to the tick of the tick timer (never back); nothing may fall due
    // before that tick.
    void advanceTo(std::uint64_t tick);
    // The clock up to the tick timer's clock, short of the tick of the earliest timeout.
    void catchUp();
    // The tick at which the timeout falls due.
    std::uint64_t dueTick(const IOxfTimeout& timeout) const;
    // Asks the tick timer for the tick of the earliest timeout that is not cancelled.
    void askForEarliest(OMOSTimer& timer);

    std::uint32_t now_ = 0;
    // The tick of the tick timer's clock that now stands for.
    std::uint64_t clockTick_ = 0;
    std::uint32_t tick_;
    bool realTime_;
    bool suspended_ = false;
    std::int32_t maximumTimers_;
    OMHeap<IOxfTimeout> timeouts_;
    std::int32_t busyThreads_ = 0;
    bool retired_ = false;
    // Made by startTimer and kept until the object is deleted, so that a thread still
    // holding a retired manager finds them.
    OMOSMutex* heapLock_ = nullptr;
    OMOSMutex* busyLock_ = nullptr;
    // Set and cleared under the heap lock.
    OMOSTimer* tickTimer_ = nullptr;
};

}  // namespace OXF
