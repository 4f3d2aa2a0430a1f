/*
 * Creates the OS layer's objects with nothrow new and passes sleeping, thread ids and waits for a
 * thread's end to the host layer. A create function returns null when there is no memory for the
 * object, and the factory keeps no pointer to what it made.
 */
#include "framework/OXF/NTOSFactory.h"

#include <new>

#include "framework/OXF/NTMutex.h"
#include "framework/OXF/NTOSEventFlag.h"
#include "framework/OXF/NTOSMessageQueue.h"
#include "framework/OXF/NTSemaphore.h"
#include "framework/OXF/NTThread.h"
#include "framework/OXF/NTTimer.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

namespace OXF {

OMOSEventFlag* NTOSFactory::createEventFlag()
{
    return new (std::nothrow) NTOSEventFlag();
}

// The constructor without a tick length is what sets an idle timer apart from a periodic one.
OMOSTimer* NTOSFactory::createIdleTimer(OMOSTimerCallback callback, void* parameter)
{
    return new (std::nothrow) NTTimer(callback, parameter);
}

OMOSMessageQueue* NTOSFactory::createMessageQueue(bool dynamic, std::int32_t initialSize)
{
    return new (std::nothrow) NTOSMessageQueue(dynamic, initialSize);
}

OMOSMutex* NTOSFactory::createMutex()
{
    return new (std::nothrow) NTMutex();
}

// The first argument and the name are dropped; only the counts reach the semaphore.
OMOSSemaphore* NTOSFactory::createSemaphore(std::uint32_t, std::int32_t initialCount, std::int32_t maximumCount,
                                            const char*)
{
    return new (std::nothrow) NTSemaphore(initialCount, maximumCount);
}

OMOSThread* NTOSFactory::createThread(OMOSThreadEntry entry, void* parameter, const char* name,
                                      std::uint32_t stackSize)
{
    return new (std::nothrow) NTThread(entry, parameter, name, stackSize);
}

OMOSTimer* NTOSFactory::createTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* parameter)
{
    return new (std::nothrow) NTTimer(tickMs, callback, parameter);
}

OMOSThread* NTOSFactory::wrapThread(OMOSThreadId osThreadId)
{
    return new (std::nothrow) NTThread(osThreadId);
}

void NTOSFactory::sleep(std::uint32_t milliseconds)
{
    host::sleepFor(host::Milliseconds(milliseconds));
}

OMOSThreadId NTOSFactory::getCurrentThreadId()
{
    return host::currentThreadId();
}

// False for an empty handle or a wait that did not see the end; the handle is then left as it was,
// so the caller can wait again.
bool NTOSFactory::waitForThreadEnd(OMOSThreadHandle& handle, std::uint32_t milliseconds)
{
    if (!handle) return false;
    const host::Milliseconds limit = milliseconds == waitForever ? host::forever : host::Milliseconds(milliseconds);
    std::uint32_t exitCode = 0;
    if (!handle.waitForEnd(limit, &exitCode)) return false;
    // Reset only once the thread has ended; the exit code is read but not passed on.
    handle.reset();
    return true;
}

}  // namespace OXF
