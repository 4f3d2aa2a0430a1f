// The base of every active object: a reactive object owns a statechart of state objects (see
// OMState.h), lives on one thread, receives events that any thread may send to it and handles
// them one at a time on its own thread, each as one run to completion of its statechart. It can
// schedule timeouts and terminate itself.
//
// A class with a statechart builds its state objects in its constructor, stores the root state
// (setRootState), then calls startBehavior; see OMState.h for the whole contract and an example.
// Objects that may terminate themselves (setShouldTerminate) are created with new: the framework
// deletes them once every event queued before their termination has been taken.
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OXF/IOxfReactive.h"
#include "framework/OXF/OMFrameworkEvents.h"
#include "framework/OXF/OMMemoryManaged.h"

namespace OXF {

class OMComponentState;

// Reactive objects are allocated through the framework memory manager.
class OMReactive : public IOxfReactive, public OMMemoryManaged {
public:
    // At most this many null steps run in a row before the loop is cut.
    static constexpr int maxNullSteps = 100;

    // Lives on the thread given, or on the framework main thread when it is null.
    explicit OMReactive(OMThread* thread = nullptr);
    // Cancels the events still queued for this object and its pending timeouts, so none of
    // them points at it afterwards.
    ~OMReactive() override;
    OMReactive(const OMReactive&) = delete;
    OMReactive& operator=(const OMReactive&) = delete;

    bool send(IOxfEvent* event) override;
    // Sends an event that must arrive: a refused one is deleted and is a failed check.
    void sendOrFail(IOxfEvent* event);
    bool sendWithParams(IOxfEvent* event, const IOxfEventGenerationParams& params) override;
    bool onTimeoutDestroyed(IOxfTimeout* timeout) override;
    void terminate() override;
    void setShouldTerminate() override;
    int handleEvent(IOxfEvent* event) override;
    void decNullConfig() override;
    void incNullConfig() override;
    bool startBehavior() override;
    void onEventNotConsumed(IOxfEvent* event, bool inDispatch) override;
    void handleEventSynchronously(IOxfEvent* event) override;
    IOxfTimeout* scheduleTimeout(std::int32_t delayMs, const char* unused) override;
    OMThread* getThread() const override { return thread_.load(std::memory_order_acquire); }
    void setThreadMember(OMThread* thread) override { thread_.store(thread, std::memory_order_release); }
    IOxfEvent* getCurrentEvent() const override { return currentEvent_; }

    // Whether the calling thread is the object's own thread.
    bool isOnOwnThread() const;

    virtual void onEventNotQueued(IOxfEvent* event);
    // Deletes the timeout and reports it lost on the error stream.
    virtual void onTimeoutLost(IOxfTimeout* timeout);
    virtual int processEvent(IOxfEvent* event);
    // Enters the root state's default configuration unless a leaf is already active.
    virtual void rootEnterDefault();
    // Offers the current event to the active leaf state (which passes it up to its parents).
    virtual int rootTakeEvent();

    // Moves the object to the thread (null: the framework main thread); ownsThread makes
    // terminate end that thread.
    void setThread(OMThread* thread, bool ownsThread);
    // Cancels the timeout the member holds, if any, and clears the member.
    void cancelTimeout(IOxfTimeout*& member);
    // Drops every event queued for this object; they are deleted undelivered.
    void cancelEvents();

    void setRootState(OMComponentState* root) { rootState_ = root; }
    OMComponentState* getRootState() const { return rootState_; }
    bool isTerminating() const { return hasFlag(terminatingFlag); }
    bool shouldTerminate() const { return hasFlag(shouldTerminateFlag); }
    int getNullConfigCount() const { return static_cast<int>(flags_.load(std::memory_order_relaxed) & nullConfigMask); }

private:
    static constexpr std::uint32_t nullConfigMask = 0xFFFFu;
    static constexpr std::uint32_t shouldTerminateFlag = 1u << 16;
    static constexpr std::uint32_t terminatingFlag = 1u << 17;
    static constexpr std::uint32_t deleteOnTerminateFlag = 1u << 18;
    static constexpr std::uint32_t nullStepsPendingFlag = 1u << 19;
    static constexpr std::uint32_t behaviorStartedFlag = 1u << 20;
    static constexpr std::uint32_t terminationResentFlag = 1u << 21;

    // Only the object's own thread changes the flags; senders on other threads read them.
    bool hasFlag(std::uint32_t flag) const { return (flags_.load(std::memory_order_relaxed) & flag) != 0; }
    void setFlag(std::uint32_t flag) { flags_.store(flags_.load(std::memory_order_relaxed) | flag, std::memory_order_relaxed); }
    void clearFlag(std::uint32_t flag) { flags_.store(flags_.load(std::memory_order_relaxed) & ~flag, std::memory_order_relaxed); }
    void setNullConfigCount(std::uint32_t count);
    void runNullSteps();
    void handleWhileTerminating(IOxfEvent* event);

    // What senders read comes first; what each dispatch writes comes after the two events, on
    // another cache line, so that a dispatch does not take the line away from the senders.
    std::atomic<std::uint32_t> flags_{0};
    std::atomic<OMThread*> thread_{nullptr};
    bool ownsThread_ = false;
    OMStartBehaviorEvent startBehaviorEvent_;
    OMReactiveTerminationEvent terminationEvent_;
    bool inDispatch_ = false;
    IOxfEvent* currentEvent_ = nullptr;
    OMComponentState* rootState_ = nullptr;
};

}  // namespace OXF
