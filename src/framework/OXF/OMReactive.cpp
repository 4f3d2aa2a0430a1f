/*
 * Queues events for a reactive object and runs its statechart when its thread hands them back.
 * Sending goes through sendWithParams to the thread's queue; handleEvent first looks at the
 * termination flags, then processEvent publishes the event in currentEvent_, offers it to the
 * active leaf and runs completion steps while the null-configuration count is above zero. That
 * count and the life-cycle flags share the atomic word flags_. Termination is itself a queued
 * event, and its handling ends in deleting the object.
 */
#include "framework/OXF/OMReactive.h"

#include <cstdio>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMState.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/OXF/OMTimeout.h"
#include "framework/OXF/OMTimerManager.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"

namespace OXF {

namespace {

void reportError(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace

OMReactive::OMReactive(OMThread* thread)
{
    setThread(thread, false);
    setFlag(deleteOnTerminateFlag);
    terminationEvent_.setFrameworkEvent(true);
}

OMReactive::~OMReactive()
{
    // Set first, so that from here on sendWithParams refuses ordinary events while the queued ones
    // are being cancelled.
    setFlag(terminatingFlag);
    // Nothing queued or pending may point at this object afterwards. The thread is used only
    // while it is listed, that is while it has not cleaned up.
    if (OMTimerManager* timers = OMTimerManager::instance()) timers->cancelTimeoutsOf(this);
    if (OMThread* thread = getThread()) {
        OMThreadManager::instance().withThread(thread, [this](OMThread* t) { t->cancelEventsOfDestroyed(this); });
    }
    setThreadMember(nullptr);
    currentEvent_ = nullptr;
    rootState_ = nullptr;
}

void OMReactive::setThread(OMThread* thread, bool ownsThread)
{
    if (thread != getThread()) {
        ownsThread_ = ownsThread;
        setThreadMember(thread);
    }
    // A null thread, whether passed in or already held, falls back to the framework main thread.
    if (!getThread()) setThreadMember(OMMainThread::instance(true));
}

bool OMReactive::send(IOxfEvent* event)
{
    return sendWithParams(event, getDefaultEventGenerationParams());
}

void OMReactive::sendOrFail(IOxfEvent* event)
{
    if (send(event)) return;
    delete event;
    QEL_ASSERT(false);
}

bool OMReactive::sendWithParams(IOxfEvent* event, const IOxfEventGenerationParams& params)
{
    if (!event) return false;
    // The termination event must still pass, because terminate sets the flag before it sends that
    // event.
    if (isTerminating() && event->getId() != OMTerminationEventId) return false;
    OMThread* thread = getThread();
    if (!thread) return false;
    // The destination has to be set before queueing: once the event is in the queue, the receiving
    // thread may take it at once.
    event->setDestination(this);
    if (thread->queueEvent(event, params)) return true;
    onEventNotQueued(event);
    return false;
}

bool OMReactive::onTimeoutDestroyed(IOxfTimeout*)
{
    return false;
}

void OMReactive::terminate()
{
    setFlag(terminatingFlag);
    if (ownsThread_) {
        if (OMThread* thread = getThread()) thread->endThread();
    } else {
        send(&terminationEvent_);
    }
}

void OMReactive::setShouldTerminate()
{
    setFlag(shouldTerminateFlag);
}

int OMReactive::handleEvent(IOxfEvent* event)
{
    // After this branch the object may already be deleted, and terminationEvent_ with it, since it
    // is a member. Hence a constant is returned and no member is read.
    if (isTerminating()) {
        handleWhileTerminating(event);
        return instanceUnderDestruction;
    }
    // Between reaching termination and the call to terminate, further events are swallowed without
    // touching the statechart.
    if (hasFlag(shouldTerminateFlag) && hasFlag(deleteOnTerminateFlag)) return eventConsumed;
    const int result = processEvent(event);
    return hasFlag(shouldTerminateFlag) ? instanceReachTerminate : result;
}

void OMReactive::handleWhileTerminating(IOxfEvent* event)
{
    // Every event but the object's termination event is dropped. That one goes round the queue
    // once more, so the object is deleted after everything queued before it has been taken.
    if (event->getId() != OMTerminationEventId || !hasFlag(deleteOnTerminateFlag)) return;
    // The first pass sets the flag and queues the event again; the second finds the flag set and
    // deletes the object.
    if (!hasFlag(terminationResentFlag)) {
        setFlag(terminationResentFlag);
        send(&terminationEvent_);
        return;
    }
    delete this;
}

// Replaces only the low 16 bits of flags_; the life-cycle flags start at bit 16 and are kept.
void OMReactive::setNullConfigCount(std::uint32_t count)
{
    const std::uint32_t flags = flags_.load(std::memory_order_relaxed);
    flags_.store((flags & ~nullConfigMask) | (count & nullConfigMask), std::memory_order_relaxed);
}

void OMReactive::decNullConfig()
{
    const int count = getNullConfigCount();
    // Without this check, 0 - 1 would be masked to 65535 and the object would seem to have
    // completion transitions waiting.
    if (count == 0) {
        reportError("underflow in OMReactive less then 0 Null Configs\n");
        return;
    }
    setNullConfigCount(static_cast<std::uint32_t>(count - 1));
}

void OMReactive::incNullConfig()
{
    const int count = getNullConfigCount();
    // At 65535 one more would be masked to 0, and the completion transitions of the active states
    // would no longer be run.
    if (count == static_cast<int>(nullConfigMask)) {
        reportError("overflow in OMReactive too many active Null Configs\n");
        return;
    }
    setNullConfigCount(static_cast<std::uint32_t>(count + 1));
}

// Only the first call enters the default configuration; later calls just check for termination.
// Returns false when the object is terminating or its default transitions already asked for
// termination.
bool OMReactive::startBehavior()
{
    if (isTerminating()) return false;
    if (!hasFlag(behaviorStartedFlag)) {
        setFlag(behaviorStartedFlag);
        rootEnterDefault();
        if (getNullConfigCount() != 0) {
            // The completion steps after the default transitions run on the object's thread.
            setFlag(nullStepsPendingFlag);
            send(&startBehaviorEvent_);
        }
    }
    if (hasFlag(shouldTerminateFlag)) {
        terminate();
        return false;
    }
    return true;
}

void OMReactive::onEventNotConsumed(IOxfEvent*, bool) {}

// Bypasses the queue and dispatches on the calling thread. The object may be deleted before this
// returns, so the caller must not use it afterwards unless it knows that termination was not
// requested.
void OMReactive::handleEventSynchronously(IOxfEvent* event)
{
    event->setSynchronous(true);
    processEvent(event);
    if (hasFlag(shouldTerminateFlag) && hasFlag(deleteOnTerminateFlag)) delete this;
}

IOxfTimeout* OMReactive::scheduleTimeout(std::int32_t delayMs, const char*)
{
    OMTimerManager* timers = OMTimerManager::instance();
    if (!timers) return nullptr;
    auto* timeout = new OMTimeout(this, delayMs);
    if (timers->setTimeout(timeout)) return timeout;
    onTimeoutLost(timeout);
    return nullptr;
}

bool OMReactive::isOnOwnThread() const
{
    const OMThread* thread = getThread();
    return thread != nullptr && thread->isCallingThread();
}

void OMReactive::onEventNotQueued(IOxfEvent*) {}

void OMReactive::onTimeoutLost(IOxfTimeout* timeout)
{
    delete timeout;
    reportError("Could not create timeout. It is lost\n");
}

int OMReactive::processEvent(IOxfEvent* event)
{
    // Whichever event arrives first runs the completion steps left by startBehavior, so they
    // precede its own handling even if it overtook the start event. inDispatch_ is set meanwhile
    // to turn away nested events.
    if (hasFlag(nullStepsPendingFlag)) {
        clearFlag(nullStepsPendingFlag);
        inDispatch_ = true;
        runNullSteps();
        inDispatch_ = false;
    }
    if (event->getId() == OMStartBehaviorEventId) return eventConsumed;
    // A nested call, such as a transition action that synchronously handles another event on this
    // object, is reported as not consumed; otherwise it would overwrite currentEvent_ in the
    // middle of a transition.
    if (inDispatch_) {
        onEventNotConsumed(event, false);
        return eventNotConsumed;
    }
    inDispatch_ = true;
    currentEvent_ = event;
    const int result = rootTakeEvent();
    // Completion transitions belong to the same run, so they finish before the next event is
    // taken. The value returned is still the one for the original event.
    if (getNullConfigCount() != 0) runNullSteps();
    if (result == eventNotConsumed) onEventNotConsumed(event, true);
    currentEvent_ = nullptr;
    inDispatch_ = false;
    return result;
}

void OMReactive::runNullSteps()
{
    OMNullEvent nullEvent;
    // nullEvent lives on the stack, so the previous pointer must be put back before returning.
    IOxfEvent* const previous = currentEvent_;
    currentEvent_ = &nullEvent;
    int steps = 0;
    do {
        ++steps;
        // With a limit of 100, the statechart is offered 100 null events; the 101st pass breaks
        // here, and the count is then cleared below to stop the loop from resuming with the next
        // event.
        if (steps > maxNullSteps || isTerminating()) break;
        if (rootTakeEvent() == eventNotConsumed) break;
    } while (getNullConfigCount() != 0);
    currentEvent_ = previous;
    if (steps > maxNullSteps) {
        setNullConfigCount(0);
        reportError("Exception - Infinite Loop of null transitions found\n");
    }
}

void OMReactive::rootEnterDefault()
{
    // An active leaf means a configuration has been entered already; entering again would repeat
    // the entry actions.
    if (rootState_ && !rootState_->getActiveLeaf()) rootState_->enterDefault();
}

int OMReactive::rootTakeEvent()
{
    if (isTerminating() || !rootState_) return eventNotConsumed;
    OMState* leaf = rootState_->getActiveLeaf();
    return leaf ? leaf->takeEvent() : eventNotConsumed;
}

void OMReactive::cancelTimeout(IOxfTimeout*& member)
{
    if (!member) return;
    member->cancel();
    member = nullptr;
}

void OMReactive::cancelEvents()
{
    if (OMThread* thread = getThread()) thread->cancelEvents(this);
}

}  // namespace OXF
