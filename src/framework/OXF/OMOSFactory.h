// The one way the framework and the packages create OS objects (threads, mutexes, semaphores,
// event flags, message queues, tick timers), plus sleeping, the calling thread's id and waiting
// for a thread's end. Reached through OXF::getOSFactory().
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class OMOSEventFlag;
class OMOSMessageQueue;
class OMOSMutex;
class OMOSSemaphore;
class OMOSThread;
class OMOSTimer;

class OMOSFactory {
public:
    // Wait limit that means no limit (for waitForThreadEnd and OMOSEventFlag::wait).
    static constexpr std::uint32_t waitForever = 0xFFFFFFFFu;

    virtual ~OMOSFactory() = default;

    // Each create operation returns a new object owned by the caller, or null when none could
    // be allocated.
    virtual OMOSEventFlag* createEventFlag() = 0;
    // A timer ticking once per millisecond on its own idle-priority thread.
    virtual OMOSTimer* createIdleTimer(OMOSTimerCallback callback, void* parameter) = 0;
    virtual OMOSMessageQueue* createMessageQueue(bool dynamic, std::int32_t initialSize) = 0;
    virtual OMOSMutex* createMutex() = 0;
    // The first argument is not used; a null name makes an unnamed semaphore.
    virtual OMOSSemaphore* createSemaphore(std::uint32_t unused, std::int32_t initialCount,
                                           std::int32_t maximumCount, const char* name) = 0;
    // A new OS thread, created suspended, that runs entry(parameter) once started. A stack size
    // of 0 takes the OS default.
    virtual OMOSThread* createThread(OMOSThreadEntry entry, void* parameter, const char* name,
                                     std::uint32_t stackSize) = 0;
    // A periodic tick timer: one callback every max(1, tickMs) ms.
    virtual OMOSTimer* createTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* parameter) = 0;
    // An object standing for the calling thread; its id is osThreadId (0: the calling thread's id).
    // Deleting it never ends the thread.
    virtual OMOSThread* wrapThread(OMOSThreadId osThreadId) = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
    virtual OMOSThreadId getCurrentThreadId() = 0;
    // False at once for a null handle; otherwise waits up to the limit for the thread to end.
    // True only when it ended in time and its exit code was read; the handle is then closed
    // (made null). On false the handle stays open.
    virtual bool waitForThreadEnd(OMOSThreadHandle& handle, std::uint32_t milliseconds) = 0;
};

}  // namespace OXF
