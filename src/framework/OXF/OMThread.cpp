#include "framework/OXF/OMThread.h"

#include <chrono>

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/OMOSEventGenerationParams.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OMTimerManager.h"
#include "framework/OXF/OXF.h"
#include "platform/Thread.h"

namespace OXF {

namespace {

// Stands in the queue for a static event whose destination's events were cancelled: it is
// dropped when taken and never deleted.
OMEvent& cancelledMarker()
{
    static OMEvent* marker = [] {
        auto* event = new OMEvent(OMCancelledEventId);
        event->setDeleteAfterConsume(false);
        return event;
    }();
    return *marker;
}

// Holds the thread's mutex around one take-and-dispatch step when dispatch is guarded; every
// way out of the step releases it.
class DispatchGuard {
public:
    explicit DispatchGuard(OMThread& thread) : thread_(thread.isDispatchGuarded() ? &thread : nullptr)
    {
        if (thread_) thread_->lock();
    }
    ~DispatchGuard()
    {
        if (thread_) thread_->unlock();
    }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    OMThread* thread_;
};

constinit std::atomic<OMThread::WakeUpServer> wakeUpServer{nullptr};

std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

OMThread::OMThread(const char* name, std::int32_t osPriority, std::uint32_t stackSize, std::int32_t queueCapacity,
                   bool mayGrow)
    : queue_(queueCapacity, mayGrow)
{
    OMThreadManager::instance().addThread(this);
    osThread_.store(getOSFactory()->createThread(threadEntry, this, name, stackSize));
    queue_.setOwnerThreadId(getOSThreadId());
    setPriority(osPriority);
}

OMThread::OMThread(WrapCurrentThread) : queue_(defaultQueueCapacity, true)
{
    OMThreadManager::instance().addThread(this);
    osThread_.store(getOSFactory()->wrapThread(0));
    queue_.setOwnerThreadId(getOSThreadId());
}

OMThread::~OMThread()
{
    cleanup();
}

void OMThread::threadEntry(void* raw)
{
    auto* thread = static_cast<OMThread*>(raw);
    thread->execute();
    OMOSThread* osThread = thread->osThread_.load();
    OMOSEndFunction end = nullptr;
    OMOSThreadHandle handle;
    osThread->getEndFunction(end, handle, true);
    osThread->setEndOnDestroy(false);
    const bool deleted = thread->isDeleteOnExit();
    thread->destroyThread();
    if (!deleted) thread->markEnded();  // the last touch: its owner may delete it from now on
    if (end) end(std::move(handle));
}

int OMThread::execute()
{
    servesWakeUps_.store(queue_.pendsUntil(), std::memory_order_release);
    while (running_) {
        if (OMTimerManager* timers = OMTimerManager::busyCounter()) timers->enterBusy();
        bool applicationWork = false;
        for (;;) {
            serveWakeUp(false);
            DispatchGuard guard(*this);
            IOxfEvent* event = queue_.get();
            if (!event) break;
            if (!event->isFrameworkEvent()) applicationWork = true;
            if (event->getId() == OMEndThreadEventId) {
                if (endSeen_) {
                    running_ = false;
                    break;
                }
                // Once more, behind everything queued so far.
                endSeen_ = true;
                endThread();
                continue;
            }
            IOxfReactive* destination = event->getDestination();
            if (dispatch(event) == IOxfReactive::instanceReachTerminate && destination) destination->terminate();
        }
        // Leaves the busy count also when the loop ends, or simulated time would stand still.
        if (OMTimerManager* timers = OMTimerManager::busyCounter()) timers->leaveBusy();
        if (!running_) break;
        if (applicationWork) {
            if (OMIdleHook hook = getIdleHook()) hook();
        }
        pendForWork();
    }
    servesWakeUps_.store(false, std::memory_order_release);
    return 0;
}

void OMThread::setWakeUpServer(WakeUpServer server)
{
    wakeUpServer.store(server);
}

void OMThread::wakeUpAt(std::int64_t steadyNs)
{
    const std::int64_t before = wakeUpNs_.exchange(steadyNs, std::memory_order_acq_rel);
    // The thread itself looks at the time before it sleeps again.
    if (steadyNs == 0 || (before != 0 && before <= steadyNs) || isCallingThread()) return;
    queue_.wakeReader();
}

void OMThread::serveWakeUp(bool idle)
{
    std::int64_t at = wakeUpNs_.load(std::memory_order_acquire);
    if (at == 0 || steadyNowNs() < at) return;
    const WakeUpServer server = wakeUpServer.load();
    // A time set meanwhile by another thread stays: the next look finds it.
    if (server == nullptr || !wakeUpNs_.compare_exchange_strong(at, 0)) return;
    server(*this, idle);
}

void OMThread::pendForWork()
{
    const std::int64_t at = wakeUpNs_.load(std::memory_order_acquire);
    if (at == 0) {
        queue_.pend();
    } else if (!queue_.pendUntil(at)) {
        // Woken by the time, with nothing queued.
        serveWakeUp(true);
    }
}

int OMThread::dispatch(IOxfEvent* event)
{
    if (!event) return 0;
    const std::int16_t id = event->getId();
    // An end-thread or termination event is static; after a termination event its object (and
    // the event with it) may be gone.
    const bool control = id == OMEndThreadEventId || id == OMTerminationEventId;
    // Events of the framework's own classes answer the timeout operations; an event of
    // another class of the interface is cancelled only by its id.
    const IOxfTimeout* timeout = event->asTimeout();
    const bool cancelled = id == OMCancelledEventId || (timeout != nullptr && timeout->isCancelled());
    int result = 0;
    if (!cancelled && (accepting_.load(std::memory_order_relaxed) || control)) {
        IOxfReactive* destination = event->getDestination();
        result = destination ? destination->handleEvent(event) : 0;
    }
    if (!control) event->disposeIfDynamic();
    return result;
}

void OMThread::endThread()
{
    accepting_.store(false);
    queueEvent(&endThreadEvent_, getDefaultEventGenerationParams());
}

bool OMThread::queueEvent(IOxfEvent* event, const IOxfEventGenerationParams& params)
{
    if (!event->isFrameworkEvent()) {
        if (OMEventNotifyHook hook = getEventNotifyHook()) hook(nullptr);
    }
    return queue_.put(event, params);
}

void OMThread::startThread(bool)
{
    if (started_.exchange(true)) return;
    if (OMOSThread* osThread = osThread_.load()) osThread->start();
}

void OMThread::cancelEvent(IOxfEvent* event)
{
    event->setId(OMCancelledEventId);
}

void OMThread::cancelEvents(IOxfReactive* reactive)
{
    cancelQueued(reactive, false);
}

void OMThread::cancelEventsOfDestroyed(IOxfReactive* reactive)
{
    cancelQueued(reactive, true);
}

void OMThread::cancelQueued(IOxfReactive* reactive, bool forget)
{
    struct Cancel {
        IOxfReactive* reactive;
        bool forget;
    } cancel{reactive, forget};
    queue_.replaceEvents(
        [](IOxfEvent* event, void* raw) -> IOxfEvent* {
            const auto& c = *static_cast<const Cancel*>(raw);
            if (event->getDestination() != c.reactive) return event;
            // An event that is not deleted after its dispatch (a static one, or one of
            // another class of the interface, whose sender owns it) keeps its id and is
            // replaced in the queue.
            const auto* own = dynamic_cast<const OMEvent*>(event);
            if (own == nullptr || !own->isDeleteAfterConsume()) return &cancelledMarker();
            event->setId(OMCancelledEventId);
            if (c.forget) event->setDestination(nullptr);
            return event;
        },
        &cancel);
}

void OMThread::destroyThread()
{
    if (deleteOnExit_) {
        delete this;
    } else {
        cleanup();
    }
}

void OMThread::cleanup()
{
    if (cleanedUp_.exchange(true)) return;
    OMThreadManager::instance().removeThread(this);
    OMOSThread* osThread = osThread_.exchange(nullptr);
    if (osThread && !osThread->isCurrentThread()) {
        osThread->setEndOnDestroy(true);
        delete osThread;
        osThread = nullptr;
    }
    queue_.destroy();
    delete osThread;
}

OMOSThreadId OMThread::getOSThreadId() const
{
    OMOSThread* osThread = osThread_.load();
    return osThread ? osThread->getId() : 0;
}

bool OMThread::isCallingThread() const
{
    // Asked of the system once per thread.
    static thread_local const OMOSThreadId self = getOSFactory()->getCurrentThreadId();
    return getOSThreadId() == self;
}

void OMThread::getOSHandle(OMOSThreadHandle& handle) const
{
    if (OMOSThread* osThread = osThread_.load()) {
        osThread->getHandle(handle);
    } else {
        handle.reset();
    }
}

void OMThread::setPriority(std::int32_t osPriority)
{
    if (OMOSThread* osThread = osThread_.load()) osThread->setPriority(osPriority);
}

void OMThread::setOSThread(OMOSThread* osThread)
{
    osThread_.store(osThread);
    queue_.setOwnerThreadId(getOSThreadId());
}

}  // namespace OXF
