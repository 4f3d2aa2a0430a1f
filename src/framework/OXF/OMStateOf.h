// State classes whose behaviour lives in the owning reactive object: each state only knows its
// number and hands its entry and exit actions, its default transition and the events offered
// to it to the owner, which handles them in one place per concern. A statechart then names
// each state with a one-line class of its own:
//
//     class CLamp_Off final : public OXF::OMLeafStateOf<CLamp> {
//         using OMLeafStateOf::OMLeafStateOf;
//     };
//
// The owner provides, for every state number of its statechart:
//     void entryAction(int state);        entry actions (after the state became active)
//     void exitAction(int state);         exit actions (after its active sub-state was left)
//     int defaultTransition(int state);   composites: action, then the default sub-state's
//                                         enterDefault(); leaves are never asked
//     int takeEventIn(int state);         the transition that applies to the current event in
//                                         this state, 0 when none (the parent is asked next)
#pragma once

#include "framework/OXF/OMState.h"

namespace OXF {

template <class Owner>
class OMLeafStateOf : public OMLeafState {
public:
    OMLeafStateOf(Owner& owner, int id, OMState* parent, OMComponentState* root)
        : OMLeafState(parent, root), owner_(owner), id_(id)
    {
    }

    void enterState() override
    {
        OMLeafState::enterState();
        owner_.entryAction(id_);
    }
    void exitState() override
    {
        OMLeafState::exitState();
        owner_.exitAction(id_);
    }
    int takeEvent() override
    {
        const int result = owner_.takeEventIn(id_);
        return result != 0 ? result : OMLeafState::takeEvent();
    }
    int getStateId() const { return id_; }

private:
    Owner& owner_;
    const int id_;
};

template <class Owner, class Base = OMOrState>
class OMOrStateOf : public Base {
public:
    OMOrStateOf(Owner& owner, int id, OMState* parent) : Base(parent), owner_(owner), id_(id) {}

    int enterDefault() override
    {
        enterState();
        return owner_.defaultTransition(id_);
    }
    void enterState() override
    {
        Base::enterState();
        owner_.entryAction(id_);
    }
    void exitState() override
    {
        Base::exitState();
        owner_.exitAction(id_);
    }
    int takeEvent() override
    {
        const int result = owner_.takeEventIn(id_);
        return result != 0 ? result : Base::takeEvent();
    }
    int getStateId() const { return id_; }

private:
    Owner& owner_;
    const int id_;
};

// The root of such a statechart (no parent).
template <class Owner>
class OMComponentStateOf : public OMOrStateOf<Owner, OMComponentState> {
public:
    OMComponentStateOf(Owner& owner, int id) : OMOrStateOf<Owner, OMComponentState>(owner, id, nullptr) {}
};

}  // namespace OXF
