// The state base classes of statecharts. A statechart is a tree of state objects owned by its
// reactive object (OMReactive); each state is a class of its own, named after the owner and the
// state (CLamp_Off, CLamp_ROOT), derived from one of these bases:
//
//   OMComponentState  the root (no parent); remembers the active leaf, to which events go first
//   OMOrState         a composite state; remembers its active sub-state
//   OMLeafState       a simple state (parent, root as component)
//   OMFinalState      a leaf that marks completion of its component
//
// The framework only calls the root's enterDefault (when behaviour starts) and the active leaf's
// takeEvent (for every event); all transition logic is code of the state classes and the owner:
//
// - enterDefault of the root and of composites: enterState(), then the default transition: its
//   action, then the default sub-state's enterDefault().
// - enterState overrides: a state with completion transitions first calls owner.incNullConfig();
//   then the base enterState (registers with the parent, and for leaves as the active leaf);
//   then the entry actions, which may schedule timeouts (owner member = scheduleTimeout(ms, 0)).
// - exitState overrides: composites call the base first (it exits the active sub-state); a
//   state with completion transitions calls owner.decNullConfig(); exit actions, including
//   owner.cancelTimeout(member) for timeouts the state scheduled.
// - takeEvent overrides: test owner.getCurrentEvent() with isTypeOf(id) (a timeout also by
//   identity with the member that holds it; a null event, OMNullEventId, selects completion
//   transitions), evaluate guards, and for the first transition that applies return the owner's
//   transition handler; when none applies (or the handler returns 0) return the base takeEvent,
//   which passes the event to the parent. An event no state takes yields 0.
// - a transition handler calls exitState on the state below the common ancestor of source and
//   target, runs the transition actions, enters the target with enterDefault and returns 1.
//
// Example: a lamp that a switch event turns on and that goes off by itself after 30 ms (the
// whole class is tests/framework/LampStatechart.h):
//
//   class CLamp_Off : public OXF::OMLeafState {
//   public:
//       CLamp_Off(CLamp& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
//       int takeEvent() override
//       {
//           if (owner_.getCurrentEvent()->isTypeOf(evLampSwitch::eventId)) return owner_.offToOn();
//           return OMLeafState::takeEvent();
//       }
//   private:
//       CLamp& owner_;
//   };
//   // CLamp_On (same shape):
//   void CLamp_On::enterState() { OMLeafState::enterState(); owner_.offTimeout_ = owner_.scheduleTimeout(30, nullptr); }
//   void CLamp_On::exitState() { owner_.cancelTimeout(owner_.offTimeout_); OMLeafState::exitState(); }
//   int CLamp_On::takeEvent()
//   {
//       const OXF::IOxfEvent* event = owner_.getCurrentEvent();
//       if (event->isTypeOf(OXF::OMTimeoutEventId) && event == owner_.offTimeout_) return owner_.onToOff();
//       return OMLeafState::takeEvent();
//   }
//   int CLamp_ROOT::enterDefault() { enterState(); return owner_.off_->enterDefault(); }
//
//   int CLamp::offToOn() { off_->exitState(); on_->enterDefault(); return 1; }
//   CLamp::CLamp(OXF::OMThread* thread) : OMReactive(thread)
//   {
//       root_ = new CLamp_ROOT(*this);
//       off_ = new CLamp_Off(*this, root_);
//       on_ = new CLamp_On(*this, root_);
//       setRootState(root_);
//       startBehavior();
//   }
//   CLamp::~CLamp() { cancelTimeout(offTimeout_); delete on_; delete off_; delete root_; }
//   // The thread deletes a timeout after dispatching it: forget it then.
//   bool CLamp::onTimeoutDestroyed(OXF::IOxfTimeout* t) { if (t != offTimeout_) return false; offTimeout_ = nullptr; return true; }
#pragma once

#include <atomic>
#include <cstdint>

#include "framework/OXF/OMMemoryManaged.h"

namespace OXF {

class OMComponentState;

class OMState {
public:
    explicit OMState(OMState* parent);
    virtual ~OMState();
    OMState(const OMState&) = delete;
    OMState& operator=(const OMState&) = delete;

    virtual int enterDefault() = 0;
    virtual void enterHook() {}
    virtual void enterState() = 0;
    virtual void exitState() = 0;
    virtual int exitHook() { return 0; }
    virtual OMState* getSubState() const { return nullptr; }
    // Passes the event to the parent; 0 without parent.
    virtual int takeEvent();
    virtual bool isIn() const = 0;
    virtual bool isCompleted() const { return true; }
    virtual void historyHook(OMState*) {}
    virtual void concurrencyHook(OMState*) {}
    virtual void setSubState(OMState*) {}
    virtual int completionHook() { return 0; }

    OMState* getParent() const { return parent_; }

private:
    [[maybe_unused]] std::int32_t reserved_ = 0;  // no state of this system reads it
    OMState* parent_;
};

class OMOrState : public OMState {
public:
    explicit OMOrState(OMState* parent) : OMState(parent) {}
    ~OMOrState() override;

    // enterState, then re-enters the sub-state still recorded, if any.
    int enterDefault() override;
    // Registers with the parent as its active sub-state.
    void enterState() override;
    // Exits the active sub-state and forgets it.
    void exitState() override;
    OMState* getSubState() const override { return subState_.load(std::memory_order_acquire); }
    bool isIn() const override;
    void setSubState(OMState* state) override { subState_.store(state, std::memory_order_release); }

private:
    // Read by observers' snapshots on other threads.
    std::atomic<OMState*> subState_{nullptr};
};

class OMComponentState : public OMOrState {
public:
    explicit OMComponentState(OMState* parent = nullptr) : OMOrState(parent) {}
    ~OMComponentState() override;

    // Nothing: a root has no parent to register with.
    void enterState() override {}
    // The end of the chain: an event that reaches the root unhandled is not consumed.
    int takeEvent() override { return 0; }
    bool isIn() const override;

    OMState* getActiveLeaf() const { return activeLeaf_; }
    void setActiveLeaf(OMState* leaf) { activeLeaf_ = leaf; }

private:
    OMState* activeLeaf_ = nullptr;
};

// Leaf states are allocated through the framework memory manager.
class OMLeafState : public OMState, public OMMemoryManaged {
public:
    OMLeafState(OMState* parent, OMComponentState* component) : OMState(parent), component_(component) {}
    ~OMLeafState() override;

    int enterDefault() override;
    // Registers with the parent and becomes the component's active leaf.
    void enterState() override;
    void exitState() override {}
    bool isIn() const override;

    OMComponentState* getComponent() const { return component_; }

private:
    OMComponentState* component_;
};

class OMAndState : public OMLeafState {
public:
    OMAndState(OMState* parent, OMComponentState* component) : OMLeafState(parent, component) {}

private:
    [[maybe_unused]] bool flag_ = false;  // no state of this system reads it
};

class OMFinalState : public OMLeafState {
public:
    // The name is not kept.
    OMFinalState(void* owner, OMState* parent, OMComponentState* component, const char* name);
    ~OMFinalState() override;

    void* getOwner() const { return owner_; }

private:
    void* owner_;
};

// A transition handler's body: exits the source (the state below the common ancestor of source
// and target), takes the action, enters the target by default; the event is consumed.
template <class Action>
int transit(OMState& from, OMState& to, Action&& action)
{
    from.exitState();
    action();
    to.enterDefault();
    return 1;
}
inline int transit(OMState& from, OMState& to)
{
    return transit(from, to, [] {});
}

}  // namespace OXF
