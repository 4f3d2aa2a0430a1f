// Types shared by the OS abstraction layer of the framework: thread handles, thread entries,
// timer callbacks and the end procedures of threads.
#pragma once

#include <cstdint>

namespace host {
class ThreadHandle;
}

namespace OXF {

// A reference to one OS thread; copies refer to the same thread, and dropping one closes it.
using OMOSThreadHandle = host::ThreadHandle;

// What a created OS thread runs, with the parameter given at creation.
using OMOSThreadEntry = void (*)(void* parameter);

// Called by tick timers with the parameter given at creation.
using OMOSTimerCallback = void (*)(void* parameter);

// Ends a thread, given its handle (see OMOSThread::getEndFunction).
using OMOSEndFunction = void (*)(OMOSThreadHandle handle);

// OS thread id (kernel thread id, 32 bits).
using OMOSThreadId = std::uint32_t;

}  // namespace OXF
