// A framework thread: an OS thread with an event queue. Any thread may queue events into it; the
// thread takes them out one at a time and hands each to its destination reactive object, which
// processes it to completion before the next one is taken. No lock is held around a dispatch.
//
//   auto* worker = new OXF::OMThread("Worker");   // created suspended; deletes itself at its end
//   auto* lamp = new CLamp(worker);               // a reactive object names its thread
//   worker->start();
//   ...
//   worker->endThread();   // application events still queued are dropped; the loop ends after them
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OXF/OMEventQueue.h"
#include "framework/OXF/OMFrameworkEvents.h"
#include "framework/OXF/OMOSTypes.h"
#include "framework/OXF/OMProtected.h"

namespace OXF {

class IOxfReactive;
class OMOSThread;

class IOxfActive {
public:
    virtual ~IOxfActive() = default;
    virtual void endThread() = 0;
    virtual bool queueEvent(IOxfEvent* event, const IOxfEventGenerationParams& params) = 0;
    virtual void startThread(bool fork) = 0;
    virtual int dispatch(IOxfEvent* event) = 0;
    virtual bool isDeleteOnExit() const = 0;
    virtual void cancelEvent(IOxfEvent* event) = 0;
    virtual void cancelEvents(IOxfReactive* reactive) = 0;
    virtual void destroyThread() = 0;
    virtual void start(bool fork = false) = 0;
    virtual void cleanup() = 0;
    virtual int execute() = 0;
};

class OMThread : public IOxfActive {
public:
    static constexpr std::int32_t defaultQueueCapacity = 100;

    // Adds itself to the thread manager and creates its OS thread suspended; start runs it.
    explicit OMThread(const char* name, std::int32_t osPriority = 0, std::uint32_t stackSize = 0,
                      std::int32_t queueCapacity = defaultQueueCapacity, bool mayGrow = true);
    // Runs cleanup (when the thread has not cleaned up yet).
    ~OMThread() override;
    OMThread(const OMThread&) = delete;
    OMThread& operator=(const OMThread&) = delete;

    // From now on only end-thread and termination events are dispatched; the loop ends once the
    // events queued before this call have been taken (application events among them dropped).
    void endThread() override;
    bool queueEvent(IOxfEvent* event, const IOxfEventGenerationParams& params) override;
    void startThread(bool fork) override;
    int dispatch(IOxfEvent* event) override;
    bool isDeleteOnExit() const override { return deleteOnExit_; }
    // Gives the event the cancelled id; it is dropped (and deleted) when taken.
    void cancelEvent(IOxfEvent* event) override;
    // Drops every queued event of the object, under the queue's lock: dynamic ones get the
    // cancelled id and are deleted when taken; static ones are replaced by a cancelled marker,
    // so their own id stays intact.
    void cancelEvents(IOxfReactive* reactive) override;
    // A thread that deletes itself at exit is deleted; otherwise only cleaned up.
    void destroyThread() override;
    void start(bool fork = false) override { startThread(fork); }
    void cleanup() override;
    // The loop; returns 0 when it ends.
    int execute() override;

    // cancelEvents for an object that is being destroyed: its events also forget it.
    void cancelEventsOfDestroyed(IOxfReactive* reactive);

    OMOSThreadId getOSThreadId() const;
    // Whether the calling thread is this thread.
    bool isCallingThread() const;
    // Writes the OS thread's handle (null once the thread has cleaned up).
    void getOSHandle(OMOSThreadHandle& handle) const;
    void setPriority(std::int32_t osPriority);
    // The thread's own mutex (held around each dispatch when dispatch is guarded).
    void lock() { protection_.lock(); }
    void unlock() { protection_.unlock(); }
    bool isDispatchGuarded() const { return dispatchGuarded_; }
    // For a thread embedded in another object: its end does not delete it.
    void setDeleteOnExit(bool deleteOnExit) { deleteOnExit_ = deleteOnExit; }
    // True from start until its loop has ended (or, for a never started thread, false).
    bool isStarted() const { return started_.load(); }
    bool hasEnded() const { return ended_.load(); }

    // Work of the thread's objects that falls due at a time rather than with an event (their
    // message timers): once the time set with wakeUpAt has come, the thread's loop calls the
    // server on the thread, before it takes its next event, and wakes for it by itself when it
    // has nothing else to do, so that no other thread has to wake it. The server learns whether
    // the thread woke for it with nothing queued (idle), and sets the next time (the time is
    // cleared before each call). Installed once, by the message timers.
    using WakeUpServer = void (*)(OMThread& thread, bool idle);
    static void setWakeUpServer(WakeUpServer server);
    // The time (steady clock, nanoseconds; 0 for none) at which the server is called next. A
    // time before the one the thread sleeps towards wakes it to sleep towards the new one.
    void wakeUpAt(std::int64_t steadyNs);
    // Whether the thread runs the framework's loop on a queue that keeps to a time, so that its
    // wake-ups are served (a thread with a loop of its own, the window thread, does not).
    bool servesWakeUps() const { return servesWakeUps_.load(std::memory_order_acquire); }

protected:
    struct WrapCurrentThread {};
    // Wraps the calling OS thread instead of creating one (capacity 100, may grow).
    explicit OMThread(WrapCurrentThread);

    // The function each created OS thread runs, with the thread object as parameter.
    static void threadEntry(void* thread);
    // Only the window thread's own loop guards its dispatch.
    void setDispatchGuarded(bool guarded) { dispatchGuarded_ = guarded; }
    void setOSThread(OMOSThread* osThread);
    OMOSThread* getOSThread() const { return osThread_; }
    void markStarted() { started_.store(true); }
    // For a thread with a loop of its own (the window thread).
    OMEventQueue& getEventQueue() { return queue_; }
    void markEnded() { ended_.store(true); }

private:
    void cancelQueued(IOxfReactive* reactive, bool forget);
    // Calls the server when the wake-up time has come.
    void serveWakeUp(bool idle);
    // Waits for an event, or until the wake-up time.
    void pendForWork();

    bool deleteOnExit_ = true;
    bool dispatchGuarded_ = false;
    bool running_ = true;
    std::atomic<bool> accepting_{true};
    OMEndThreadEvent endThreadEvent_;
    bool endSeen_ = false;
    OMProtected protection_;
    OMEventQueue queue_;
    std::atomic<OMOSThread*> osThread_{nullptr};
    std::atomic<bool> started_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> cleanedUp_{false};
    std::atomic<std::int64_t> wakeUpNs_{0};
    std::atomic<bool> servesWakeUps_{false};
};

}  // namespace OXF
