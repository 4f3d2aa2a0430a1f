#include "framework/OXF/OXF.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "framework/OXF/NTOSFactory.h"
#include "framework/OXF/OMHandleCloser.h"
#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMMemoryManager.h"
#include "framework/OXF/OMOSEventGenerationParams.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OMTimerManager.h"
#include "platform/Thread.h"

namespace OXF {

namespace {

// Constant-initialised, so that static start-up code of any file may install a tick-timer
// factory before anything of the framework has been initialised.
constinit std::atomic<bool> shuttingDown{false};
constinit std::atomic<bool> tickTimerFactoryInstalled{false};
constinit std::atomic<IOxfTickTimerFactory*> tickTimerFactory{nullptr};
constinit std::atomic<IOxfMemoryAllocator*> memoryManager{nullptr};
constinit std::atomic<OMThread*> mainThread{nullptr};
constinit std::atomic<OMEventNotifyHook> eventNotifyHook{nullptr};
constinit std::atomic<OMIdleHook> idleHook{nullptr};

// The handle closer, guarded so that exiting threads never send to one being destroyed.
constinit std::mutex closerMutex;
OMHandleCloser* handleCloser = nullptr;

void closeWhenEnded(OMOSThreadHandle& handle)
{
    getOSFactory()->waitForThreadEnd(handle, OMOSFactory::waitForever);
    handle.reset();
}

}  // namespace

bool init(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime)
{
    if (tickMs == 0) tickMs = 100;
    if (maximumTimers == 0) maximumTimers = 100;
    if (!OMTimerManager::instance()) {
        shuttingDown.store(false);
        OMTimerManager::instance(tickMs, maximumTimers, realTime, true)->startTimer();
    }
    setTickTimerFactory(nullptr);
    OMMainThread::instance(true);
    OMHandleCloser* created = nullptr;
    {
        std::lock_guard lock(closerMutex);
        if (!handleCloser) created = handleCloser = new OMHandleCloser(closeWhenEnded);
    }
    if (created) created->startBehavior();
    return true;
}

void start(bool fork, std::uint32_t stackSize)
{
    OMMainThread* thread = OMMainThread::instance(true);
    thread->setStackSize(stackSize);
    thread->startThread(fork);
}

void cleanup()
{
    setShuttingDown(true);
    const OMTimerManager* timers = OMTimerManager::instance();
    getOSFactory()->sleep(timers ? timers->getTick() : 0);

    OMHandleCloser* closer = nullptr;
    {
        std::lock_guard lock(closerMutex);
        closer = handleCloser;
    }
    OMThread* const calling = OMThreadManager::instance().endOtherThreads(closer ? &closer->getOwnThread() : nullptr);

    if (closer) {
        {
            std::lock_guard lock(closerMutex);
            handleCloser = nullptr;
        }
        OMThread& thread = closer->getOwnThread();
        OMOSThreadHandle handle;
        thread.getOSHandle(handle);
        thread.endThread();
        // One that does not end in time is left running (and its object with it).
        if (getOSFactory()->waitForThreadEnd(handle, OMThreadManager::endWaitMs)) delete closer;
    }

    OMTimerManager::destroy();

    // A framework thread that cleans up (from a handler) ends once its handler has returned;
    // deleting its object now would pull it from under that handler.
    if (calling) calling->endThread();
    OMThreadManager::instance().destroyAllThreads();

    if (OMThread* main = mainThread.exchange(nullptr)) {
        // A main loop still running past its wait is left alone; it cleans up when it ends.
        if (!main->isStarted() || main->hasEnded()) {
            main->cleanup();
            delete main;
        }
    }

    memoryManager.store(nullptr);
    tickTimerFactory.store(nullptr);
    tickTimerFactoryInstalled.store(false);
    eventNotifyHook.store(nullptr);
    idleHook.store(nullptr);
}

bool setTickTimerFactory(IOxfTickTimerFactory* factory)
{
    bool installed = false;
    if (!tickTimerFactoryInstalled.compare_exchange_strong(installed, true)) return false;
    tickTimerFactory.store(factory);
    return true;
}

IOxfTickTimerFactory* getTickTimerFactory()
{
    return tickTimerFactory.load();
}

bool setMemoryManager(IOxfMemoryAllocator* manager)
{
    IOxfMemoryAllocator* none = nullptr;
    return manager && memoryManager.compare_exchange_strong(none, manager);
}

IOxfMemoryAllocator* getMemoryManager()
{
    if (IOxfMemoryAllocator* installed = memoryManager.load(std::memory_order_acquire)) return installed;
    setMemoryManager(&OMMemoryManager::getDefault());
    return memoryManager.load();
}

bool setMainThread(OMThread* thread)
{
    OMThread* none = nullptr;
    return thread && mainThread.compare_exchange_strong(none, thread);
}

OMThread* getMainThread()
{
    return mainThread.load();
}

void setEventNotifyHook(OMEventNotifyHook hook)
{
    eventNotifyHook.store(hook);
}

void setIdleHook(OMIdleHook hook)
{
    idleHook.store(hook);
}

OMEventNotifyHook getEventNotifyHook()
{
    return eventNotifyHook.load(std::memory_order_relaxed);
}

OMIdleHook getIdleHook()
{
    return idleHook.load(std::memory_order_relaxed);
}

const IOxfEventGenerationParams& getDefaultEventGenerationParams()
{
    static const OMOSEventGenerationParams* params = new OMOSEventGenerationParams();
    return *params;
}

OMOSFactory* getOSFactory()
{
    static NTOSFactory* factory = new NTOSFactory();
    return factory;
}

void delay(std::uint32_t milliseconds)
{
    if (OMTimerManager* timers = OMTimerManager::instance()) {
        timers->delay(milliseconds);
    } else {
        getOSFactory()->sleep(milliseconds);
    }
}

void shutdownThreads()
{
    OMThreadManager::instance().endOtherThreads(nullptr);
    OMThreadManager::instance().destroyAllThreads();
    cleanup();
}

void exitProcess(int code)
{
    setShuttingDown(true);
    std::_Exit(code);
}

bool isShuttingDown()
{
    return shuttingDown.load();
}

void setShuttingDown(bool on)
{
    shuttingDown.store(on);
}

void closeHandleLater(OMOSThreadHandle handle)
{
    std::lock_guard lock(closerMutex);
    // Without a handle closer, dropping the handle closes it; a handle stays valid after its
    // thread has ended, so it is closed exactly once either way.
    if (!handleCloser) return;
    auto* event = new OMCloseHandleEvent(std::move(handle));
    event->setFrameworkEvent(true);
    if (!handleCloser->send(event)) delete event;
}

}  // namespace OXF
