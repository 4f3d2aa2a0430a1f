// A small hand-written statechart to copy from: a lamp that a switch event turns on and that goes
// off again by itself after 30 ms (or on the next switch event).
//
//   ROOT ── Off ──evLampSwitch──▶ On ──evLampSwitch / timeout 30 ms──▶ Off
//
// Each state is a class named after the owner and the state; the owner builds them in its
// constructor, stores the root and starts its behaviour; transition handlers live in the owner.
#pragma once

#include <atomic>

#include "framework/MMU/ClassPool.h"
#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMReactive.h"
#include "framework/OXF/OMState.h"

namespace lamp {

// Package events: one class per event, numbered from the package's base, each with a pool of
// its own (QEL_DEFINE_POOL(evLampSwitch, 8) in the package's source, OMStateTest.cpp here).
struct evLampSwitch : OXF::OMEventOf<2701> {
    QEL_DECLARE_POOL(evLampSwitch);
};

class CLamp;

class CLamp_ROOT : public OXF::OMComponentState {
public:
    explicit CLamp_ROOT(CLamp& owner) : owner_(owner) {}
    int enterDefault() override;

private:
    CLamp& owner_;
};

class CLamp_Off : public OXF::OMLeafState {
public:
    CLamp_Off(CLamp& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    int takeEvent() override;

private:
    CLamp& owner_;
};

class CLamp_On : public OXF::OMLeafState {
public:
    CLamp_On(CLamp& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    void enterState() override;
    void exitState() override;
    int takeEvent() override;

private:
    CLamp& owner_;
};

class CLamp : public OXF::OMReactive {
public:
    static constexpr std::int32_t onTimeMs = 30;

    explicit CLamp(OXF::OMThread* thread = nullptr) : OMReactive(thread)
    {
        root_ = new CLamp_ROOT(*this);
        off_ = new CLamp_Off(*this, root_);
        on_ = new CLamp_On(*this, root_);
        setRootState(root_);
        startBehavior();
    }
    ~CLamp() override
    {
        cancelTimeout(offTimeout_);
        delete on_;
        delete off_;
        delete root_;
    }

    // The timer manager deletes a timeout after its dispatch: forget it then.
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override
    {
        if (timeout != offTimeout_) return false;
        offTimeout_ = nullptr;
        return true;
    }

    bool isOn() const { return on_->isIn(); }
    int timesSwitchedOn() const { return switchedOn_.load(); }
    int timesTimedOut() const { return timedOut_.load(); }

private:
    friend class CLamp_ROOT;
    friend class CLamp_Off;
    friend class CLamp_On;

    // Transition handlers: exit the source, run the action, enter the target, return 1.
    int offToOn()
    {
        off_->exitState();
        ++switchedOn_;
        on_->enterDefault();
        return 1;
    }
    int onToOff()
    {
        on_->exitState();
        off_->enterDefault();
        return 1;
    }
    int onTimedOut()
    {
        ++timedOut_;
        return onToOff();
    }
    bool isOffTimeout() const { return offTimeout_ && getCurrentEvent() == offTimeout_; }

    CLamp_ROOT* root_;
    CLamp_Off* off_;
    CLamp_On* on_;
    OXF::IOxfTimeout* offTimeout_ = nullptr;
    std::atomic<int> switchedOn_{0};
    std::atomic<int> timedOut_{0};
};

inline int CLamp_ROOT::enterDefault()
{
    enterState();
    return owner_.off_->enterDefault();  // default transition into Off
}

inline int CLamp_Off::takeEvent()
{
    if (owner_.getCurrentEvent()->isTypeOf(evLampSwitch::eventId)) return owner_.offToOn();
    return OMLeafState::takeEvent();
}

inline void CLamp_On::enterState()
{
    OMLeafState::enterState();
    owner_.offTimeout_ = owner_.scheduleTimeout(CLamp::onTimeMs, nullptr);  // entry action
}

inline void CLamp_On::exitState()
{
    owner_.cancelTimeout(owner_.offTimeout_);  // exit action: the timeout belongs to this state
    OMLeafState::exitState();
}

inline int CLamp_On::takeEvent()
{
    const OXF::IOxfEvent* event = owner_.getCurrentEvent();
    if (event->isTypeOf(OXF::OMTimeoutEventId) && owner_.isOffTimeout()) return owner_.onTimedOut();
    if (event->isTypeOf(evLampSwitch::eventId)) return owner_.onToOff();
    return OMLeafState::takeEvent();
}

}  // namespace lamp
