#include "framework/OXF/OMTimerManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/IOxfTickTimerFactory.h"
#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSEventGenerationParams.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSMutex.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OMSelfLinkedMemoryAllocator.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMTimeout.h"
#include "framework/OXF/OXF.h"

namespace OXF {

namespace {

constinit std::atomic<OMTimerManager*> current{nullptr};
constinit std::atomic<OMTimerManager*> simulated{nullptr};
constinit std::mutex creation;
constinit bool poolPrimed = false;

constexpr std::uint32_t topBit = 0x80000000u;

// The timeout of OXF::delay: its expiry wakes the sleeping thread. The flag belongs to both
// until each is done with it.
class OMDelayTimeout final : public OMTimeout {
public:
    OMDelayTimeout(std::shared_ptr<OMOSEventFlag> sleeper, std::int32_t delayMs) : sleeper_(std::move(sleeper))
    {
        setId(OMDelayEventId);
        setDelay(delayMs);
    }
    void wake() { sleeper_->signal(); }

private:
    std::shared_ptr<OMOSEventFlag> sleeper_;
};

}  // namespace

// Managers taken down by destroy. They are never deleted: a thread may still hold one it
// got from instance() before (an object being destroyed cancels its timeouts there). Such
// a manager refuses new timeouts; the next init takes it up again.
std::vector<OMTimerManager*>& retiredManagers()
{
    static auto* retired = new std::vector<OMTimerManager*>;
    return *retired;
}

OMTimerManager* OMTimerManager::instance(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime, bool create)
{
    if (OMTimerManager* existing = current.load()) return existing;
    if (!create) return nullptr;
    std::lock_guard lock(creation);
    if (OMTimerManager* existing = current.load()) return existing;
    std::vector<OMTimerManager*>& retired = retiredManagers();
    const auto same = std::find_if(retired.begin(), retired.end(),
                                   [&](const OMTimerManager* m) { return m->maximumTimers_ == maximumTimers; });
    OMTimerManager* manager = nullptr;
    if (same != retired.end()) {
        manager = *same;
        retired.erase(same);
        manager->revive(tickMs, realTime);
    } else {
        manager = new OMTimerManager(tickMs, maximumTimers, realTime);
    }
    current.store(manager);
    if (!realTime) simulated.store(manager);
    return manager;
}

OMTimerManager* OMTimerManager::instance()
{
    return current.load();
}

OMTimerManager* OMTimerManager::busyCounter()
{
    return simulated.load(std::memory_order_acquire);
}

void OMTimerManager::destroy()
{
    std::lock_guard lock(creation);
    OMTimerManager* manager = current.load();
    if (!manager) return;
    // The tick stops first, so nothing fires while the rest is taken down.
    manager->lockHeap();
    OMOSTimer* const timer = manager->tickTimer_;
    manager->tickTimer_ = nullptr;
    manager->unlockHeap();
    delete timer;
    current.store(nullptr);
    simulated.store(nullptr);
    manager->lockHeap();
    manager->retired_ = true;
    manager->unlockHeap();
    manager->cleanup();
    retiredManagers().push_back(manager);
}

void OMTimerManager::revive(std::uint32_t tickMs, bool realTime)
{
    lockHeap();
    tick_ = tickMs;
    realTime_ = realTime;
    suspended_ = false;
    busyThreads_ = 0;
    now_ = 0;
    clockTick_ = 0;
    retired_ = false;
    unlockHeap();
}

OMTimerManager::OMTimerManager(std::uint32_t tickMs, std::int32_t maximumTimers, bool realTime)
    : tick_(tickMs), realTime_(realTime), maximumTimers_(maximumTimers), timeouts_(maximumTimers)
{
    // The locks exist before instance() hands the manager to any thread, and stay until it is
    // deleted: a thread that took the heap lock unlocks the same one.
    heapLock_ = getOSFactory()->createMutex();
    busyLock_ = getOSFactory()->createMutex();
    OMSelfLinkedMemoryAllocator& pool = OMTimeout::pool();
    pool.setObjectsPerBlock(maximumTimers);
    if (!poolPrimed) {
        // The first block exists before the first timeout is scheduled.
        poolPrimed = true;
        pool.setGrowWarning(false);
        pool.free(pool.allocate(sizeof(OMTimeout)), sizeof(OMTimeout));
        pool.setGrowWarning(true);
    }
}

OMTimerManager::~OMTimerManager()
{
    cleanup();
    delete heapLock_;
    delete busyLock_;
}

void OMTimerManager::startTimer()
{
    busyLock_->lock();
    busyThreads_ = 0;
    busyLock_->unlock();
    lockHeap();
    const bool running = tickTimer_ != nullptr;
    unlockHeap();
    if (running) return;
    IOxfTickTimerFactory* factory = getTickTimerFactory();
    OMOSTimer* timer = nullptr;
    if (realTime_) {
        timer = factory ? factory->createRealTimeTimer(tick_, tick, this) : getOSFactory()->createTimer(tick_, tick, this);
    } else {
        timer = factory ? factory->createSimulatedTimer(tick, this) : getOSFactory()->createIdleTimer(tick, this);
    }
    lockHeap();
    tickTimer_ = timer;
    // A timer of its own calls back for nothing else: it may rest until the earliest timeout
    // (a factory's timer rests when its factory says so).
    if (timer && realTime_ && !factory) timer->rest();
    if (OMOSTimer* ticking = clock()) {
        catchUp();
        askForEarliest(*ticking);
    }
    unlockHeap();
}

void OMTimerManager::cleanup()
{
    lockHeap();
    OMOSTimer* const timer = tickTimer_;
    tickTimer_ = nullptr;
    unlockHeap();
    delete timer;
    lockHeap();
    while (!timeouts_.isEmpty()) {
        IOxfTimeout* timeout = timeouts_.top();
        timeouts_.pop();
        // A thread sleeping in OXF::delay wakes up rather than sleeping for ever.
        if (timeout->getId() == OMDelayEventId) static_cast<OMDelayTimeout*>(timeout)->wake();
        delete timeout;
    }
    now_ = 0;
    clockTick_ = 0;
    unlockHeap();
}

void OMTimerManager::lockHeap() const
{
    if (heapLock_) heapLock_->lock();
}

void OMTimerManager::unlockHeap() const
{
    if (heapLock_) heapLock_->unlock();
}

OMTimerManager::HeapLock::HeapLock()
{
    OMTimerManager* manager = current.load();
    lock_ = manager ? manager->heapLock_ : nullptr;
    if (lock_) lock_->lock();
}

OMTimerManager::HeapLock::~HeapLock()
{
    if (lock_) lock_->unlock();
}

void OMTimerManager::tick(void* raw)
{
    auto* manager = static_cast<OMTimerManager*>(raw);
    // The destinations' threads are woken by the tick timer once the callback has returned.
    manager->lockHeap();
    if (manager->realTime_) {
        OMOSTimer* const timer = manager->clock();
        // A timer without a clock calls back once per tick.
        manager->advanceTo(timer ? timer->getServedTick() : manager->clockTick_ + 1);
        manager->fireDue();
        if (timer) manager->askForEarliest(*timer);
    } else {
        if (manager->busyLock_) manager->busyLock_->lock();
        const bool idle = manager->busyThreads_ == 0;
        if (manager->busyLock_) manager->busyLock_->unlock();
        if (idle) manager->jumpToEarliest();
        manager->fireDue();
    }
    manager->unlockHeap();
}

void OMTimerManager::advanceAndFire()
{
    lockHeap();
    jumpToEarliest();
    fireDue();
    unlockHeap();
}

void OMTimerManager::jumpToEarliest()
{
    while (!timeouts_.isEmpty()) {
        IOxfTimeout* earliest = timeouts_.top();
        if (!earliest->isCancelled()) {
            // Only forward: a due time behind the clock has already fallen due.
            if (earliest->getDueTime() > now_) now_ = earliest->getDueTime();
            return;
        }
        timeouts_.pop();
        delete earliest;
    }
}

void OMTimerManager::fireDue()
{
    while (!timeouts_.isEmpty()) {
        IOxfTimeout* timeout = timeouts_.top();
        if (timeout->getDueTime() > now_) break;
        timeouts_.pop();
        if (timeout->isCancelled()) {
            delete timeout;
        } else {
            postTimeout(timeout);
        }
    }
    clearTopBit();
}

void OMTimerManager::clearTopBit()
{
    if (now_ >= topBit) {
        // Every pending due time lies after now, so all carry the top bit: clearing it keeps
        // each remaining time and the heap order, and the clock never wraps.
        now_ &= ~topBit;
        for (ContainerIterator<IOxfTimeout*> it(timeouts_); *it; ++it) (*it)->setDueTime((*it)->getDueTime() & ~topBit);
    }
}

OMOSTimer* OMTimerManager::clock() const
{
    return realTime_ && tickTimer_ && tickTimer_->keepsClock() ? tickTimer_ : nullptr;
}

void OMTimerManager::advanceTo(std::uint64_t tick)
{
    if (tick <= clockTick_) return;
    std::uint64_t total = now_ + (tick - clockTick_) * tick_;
    clockTick_ = tick;
    // Without timeouts the clock may have passed the top bit more than once; with one it has
    // not reached that timeout's due time, which lies less than 2^31 ms after the time it was set.
    if (timeouts_.isEmpty()) total %= topBit;
    now_ = static_cast<std::uint32_t>(total);
}

void OMTimerManager::catchUp()
{
    OMOSTimer* const timer = clock();
    if (!timer) return;
    std::uint64_t target = timer->getElapsedTicks();
    if (!timeouts_.isEmpty()) target = std::min(target, dueTick(*timeouts_.top()) - 1);
    advanceTo(target);
    clearTopBit();
}

std::uint64_t OMTimerManager::dueTick(const IOxfTimeout& timeout) const
{
    const std::uint32_t due = timeout.getDueTime();
    if (due <= now_) return clockTick_ + 1;
    if (tick_ == 0) return OMOSTimer::neverTick;
    return clockTick_ + (std::uint64_t{due - now_} + tick_ - 1) / tick_;
}

void OMTimerManager::askForEarliest(OMOSTimer& timer)
{
    // Cancelled ones at the top go now rather than when they fall due, so that the timer does
    // not wake for them.
    while (!timeouts_.isEmpty() && timeouts_.top()->isCancelled()) {
        IOxfTimeout* cancelled = timeouts_.top();
        timeouts_.pop();
        delete cancelled;
    }
    if (!timeouts_.isEmpty()) timer.callBackAt(dueTick(*timeouts_.top()));
}

void OMTimerManager::postTimeout(IOxfTimeout* timeout)
{
    if (timeout->getId() == OMDelayEventId) {
        static_cast<OMDelayTimeout*>(timeout)->wake();
        timeout->setDestination(nullptr);
        timeout->cancel();
        delete timeout;
        return;
    }
    IOxfReactive* destination = timeout->getDestination();
    if (!destination) {
        if (timeout->isCancelled()) delete timeout;
        return;
    }
    const OMOSEventGenerationParams params(static_cast<void*>(this));
    if (destination->sendWithParams(timeout, params)) return;
    // Refused (its object is terminating): dropped and deleted on the object's own thread, so
    // that the object hears of the deletion there; deleted here when even that fails.
    OMThread* thread = destination->getThread();
    if (thread && thread->queueEvent(timeout, params)) return;
    timeout->setDestination(nullptr);
    delete timeout;
}

bool OMTimerManager::setTimeout(IOxfTimeout* timeout)
{
    lockHeap();
    catchUp();
    timeout->setDueTime(now_ + static_cast<std::uint32_t>(std::max<std::int32_t>(timeout->getDelay(), 0)));
    bool room = !retired_ && (timeouts_.getCount() < maximumTimers_ || deleteCancelled() > 0);
    const bool added = room && timeouts_.add(timeout);
    if (added && timeouts_.top() == timeout) {
        if (OMOSTimer* timer = clock()) timer->callBackAt(dueTick(*timeout));
    }
    unlockHeap();
    return added;
}

std::int32_t OMTimerManager::deleteCancelled()
{
    std::vector<IOxfTimeout*> live;
    std::int32_t deleted = 0;
    while (!timeouts_.isEmpty()) {
        IOxfTimeout* timeout = timeouts_.top();
        timeouts_.pop();
        if (timeout->isCancelled()) {
            delete timeout;
            ++deleted;
        } else {
            live.push_back(timeout);
        }
    }
    for (IOxfTimeout* timeout : live) timeouts_.add(timeout);
    return deleted;
}

std::uint32_t OMTimerManager::scheduleFor(IOxfReactive* destination, std::int32_t delayMs, IOxfTimeout*& timeout)
{
    timeout = new OMTimeout(destination, delayMs);
    if (!setTimeout(timeout)) {
        timeout->setDestination(nullptr);
        delete timeout;
        timeout = nullptr;
    }
    return getNow();
}

std::uint32_t OMTimerManager::getNow()
{
    lockHeap();
    catchUp();
    const std::uint32_t now = now_;
    unlockHeap();
    return now;
}

void OMTimerManager::resume()
{
    suspended_ = false;
}

void OMTimerManager::suspend()
{
    suspended_ = true;
}

void OMTimerManager::enterBusy()
{
    if (realTime_ || !busyLock_) return;
    busyLock_->lock();
    ++busyThreads_;
    busyLock_->unlock();
}

void OMTimerManager::leaveBusy()
{
    if (realTime_ || !busyLock_) return;
    busyLock_->lock();
    if (busyThreads_ > 0) --busyThreads_;
    busyLock_->unlock();
}

void OMTimerManager::cancelTimeoutsOf(IOxfReactive* destination)
{
    lockHeap();
    for (ContainerIterator<IOxfTimeout*> it(timeouts_); *it; ++it) {
        if ((*it)->getDestination() == destination) (*it)->cancel();
    }
    unlockHeap();
}

std::int32_t OMTimerManager::getPendingCount() const
{
    lockHeap();
    const std::int32_t count = timeouts_.getCount();
    unlockHeap();
    return count;
}

void OMTimerManager::delay(std::uint32_t milliseconds)
{
    std::shared_ptr<OMOSEventFlag> flag(getOSFactory()->createEventFlag());
    flag->reset();
    auto* timeout = new OMDelayTimeout(flag, static_cast<std::int32_t>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFFu)));
    if (!setTimeout(timeout)) {
        delete timeout;
        getOSFactory()->sleep(milliseconds);
        return;
    }
    leaveBusy();
    flag->wait(OMOSEventFlag::waitForever);
    // The timer manager may be gone by now (a clean-up wakes every sleeper).
    if (OMTimerManager* manager = busyCounter()) manager->enterBusy();
}

}  // namespace OXF
