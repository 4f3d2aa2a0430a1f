// The framework facade: the process-wide operations that start, run and stop the statechart run
// time (init, start, cleanup), the hooks through which packages replace parts of it (tick-timer
// factory, memory manager) or hear of activity, and the framework's process-wide objects.
//
// Start-up of a program:
//   OXF::init(10, 100, true);   // 10 ms tick, at most 100 pending timeouts, real time
//   ... create threads (new OXF::OMThread(...)->start()) and reactive objects ...
//   OXF::start(true, 0);        // the framework main thread "mainThread" starts dispatching
//   ... wait for the end of the system ...
//   OXF::cleanup();             // ends every thread (1000 ms each at most), stops the timer
#pragma once

#include <cstdint>

#include "framework/OXF/OMOSTypes.h"

namespace OXF {

class IOxfEventGenerationParams;
class IOxfMemoryAllocator;
class IOxfTickTimerFactory;
class OMOSFactory;
class OMThread;

// Called with null for every application event put into any thread queue.
using OMEventNotifyHook = void (*)(void*);
// Called by a thread loop after a pass that handled application events.
using OMIdleHook = void (*)();

// Creates and starts the timer manager (a tick or maximum of 0 means 100), refuses tick-timer
// factories from now on, wraps the calling thread as the framework main thread and starts the
// handle closer. A repeated call before cleanup changes nothing. Always true.
bool init(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime);
// Starts the framework main thread: with fork, as the new OS thread "mainThread" (stack size 0:
// the OS default); without, runs its loop on the calling thread until the loop ends.
void start(bool fork, std::uint32_t stackSize);
// Ends every framework thread (waiting up to 1000 ms for each; one that does not end is left
// running), stops the timer manager and clears every installation, so init may run again.
void cleanup();

// The first call wins, a null factory included; OXF::init installs null, so a factory offered
// after init is refused. Valid before any static initialisation of the framework has run.
bool setTickTimerFactory(IOxfTickTimerFactory* factory);
// The installed tick-timer factory (null when none).
IOxfTickTimerFactory* getTickTimerFactory();
// Installs when none is installed, else false.
bool setMemoryManager(IOxfMemoryAllocator* manager);
// The installed manager; installs the default OMMemoryManager on first use.
IOxfMemoryAllocator* getMemoryManager();
// Installs when none is installed, else false.
bool setMainThread(OMThread* thread);
// The installed main thread, or null.
OMThread* getMainThread();
void setEventNotifyHook(OMEventNotifyHook hook);
void setIdleHook(OMIdleHook hook);
OMEventNotifyHook getEventNotifyHook();
OMIdleHook getIdleHook();

// The generation parameters send uses: put flag 0, no sender.
const IOxfEventGenerationParams& getDefaultEventGenerationParams();

// The process's OS factory, built on first use and never destroyed.
OMOSFactory* getOSFactory();

// Sleeps the calling thread in framework time (an OS sleep when no timer manager exists).
void delay(std::uint32_t milliseconds);
// Ends and destroys every other thread, then cleanup.
void shutdownThreads();
// Sets the shutting-down flag and ends the process at once with the code.
[[noreturn]] void exitProcess(int code);

// Once set, tick and idle timers stop calling back; set when clean-up begins.
bool isShuttingDown();
void setShuttingDown(bool shuttingDown);

// Takes the handle of a thread that is ending itself and closes it once the thread has ended
// (through the handle closer; dropped at once when there is none or it is being destroyed).
void closeHandleLater(OMOSThreadHandle handle);

}  // namespace OXF
