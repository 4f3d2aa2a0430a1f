/*
 * Calls a function over and over, either from a host tick source or from a thread of its own that
 * sleeps between calls. Both paths run one shared Tick, whose false result ends the ticking. The
 * clock methods answer from the tick source; the idle timer has none, so they give 0 or false or
 * do nothing.
 */
#include "framework/OXF/NTTimer.h"

#include <algorithm>
#include <chrono>

#include "framework/OXF/OMDeferredWakeUps.h"
#include "framework/OXF/OXF.h"
#include "platform/Clock.h"
#include "platform/TickSource.h"

namespace OXF {

bool NTTimer::Tick::operator()()
{
    if (stop.load() || isShuttingDown()) return false;
    const OMDeferredWakeUps wakeUps;
    callback(parameter);
    return true;
}

NTTimer::NTTimer(std::uint32_t tickMs, OMOSTimerCallback callback, void* parameter)
    : tickMs_(tickMs), tick_(std::make_shared<Tick>(callback, parameter))
{
    // A tick of 0 gives a period of 1 ms, while getTick still returns 0.
    const std::chrono::milliseconds period(std::max(minimumPeriodMs, tickMs));
    // The lambda owns a share of the Tick, so the Tick lives as long as the tick source keeps the
    // lambda.
    periodic_ = host::tickSource().startPeriodic(period, [tick = tick_] { return (*tick)(); });
}

NTTimer::NTTimer(OMOSTimerCallback callback, void* parameter)
    : tickMs_(1), tick_(std::make_shared<Tick>(callback, parameter))
{
    idleThread_ = host::createSuspendedThread(
        [tick = tick_]() -> std::uint32_t {
            do {
                host::sleepFor(std::chrono::milliseconds(1));
            } while ((*tick)());
            return 0;
        },
        "idleTimer", 0);
    idleThread_.setPriority(idlePriority);
    idleThread_.resume();
}

NTTimer::~NTTimer()
{
    // Set before the wait below: the idle loop ends only when Tick returns false, so waiting first
    // could block forever.
    tick_->stop.store(true);
    if (periodic_) periodic_->stop();
    if (!idleThread_) return;
    // A callback that deletes its own timer runs on this thread, which cannot wait for its own
    // end.
    if (idleThread_ == host::ThreadHandle::current()) {
        closeHandleLater(std::move(idleThread_));
    } else {
        // The loop ends after its current sleep or callback; waiting for that keeps the
        // callback from running after the timer is gone.
        idleThread_.waitForEnd(host::forever);
    }
}

void NTTimer::getThreadHandle(OMOSThreadHandle& handle)
{
    handle = idleThread_;
}

void NTTimer::setAffinity(std::uint32_t mask)
{
    idleThread_.setAffinity(mask);
}

bool NTTimer::keepsClock() const
{
    return periodic_ != nullptr;
}

std::uint64_t NTTimer::getElapsedTicks() const
{
    return periodic_ ? periodic_->elapsed() : 0;
}

std::uint64_t NTTimer::getServedTick() const
{
    return periodic_ ? periodic_->served() : 0;
}

bool NTTimer::rest()
{
    if (!periodic_) return false;
    periodic_->rest();
    return true;
}

void NTTimer::callBackAt(std::uint64_t tick)
{
    if (periodic_) periodic_->callAt(tick);
}

std::int64_t NTTimer::getTickTimeNs(std::uint64_t tick) const
{
    if (!periodic_) return 0;
    const auto due = periodic_->dueTime(tick);
    return due ? std::chrono::duration_cast<std::chrono::nanoseconds>(due->time_since_epoch()).count() : 0;
}

}  // namespace OXF
