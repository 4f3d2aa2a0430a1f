/*
 * Keeps the record of which states are active. Entering registers a state with its parent and a
 * leaf also with its component, which is where event dispatch starts; unhandled events then climb
 * the parent links.
 */
#include "framework/OXF/OMState.h"


namespace OXF {

OMState::OMState(OMState* parent) : parent_(parent) {}

OMState::~OMState()
{
    parent_ = nullptr;
}

int OMState::takeEvent()
{
    return parent_ ? parent_->takeEvent() : 0;
}

OMOrState::~OMOrState()
{
    subState_.store(nullptr, std::memory_order_release);
}

int OMOrState::enterDefault()
{
    enterState();
    if (OMState* sub = subState_.load(std::memory_order_relaxed)) sub->enterDefault();
    return 0;
}

void OMOrState::enterState()
{
    if (OMState* parent = getParent()) parent->setSubState(this);
}

// Inner states exit before the record is cleared, so a later enterDefault finds no old sub-state
// to re-enter.
void OMOrState::exitState()
{
    if (OMState* sub = subState_.load(std::memory_order_relaxed)) sub->exitState();
    subState_.store(nullptr, std::memory_order_release);
}

bool OMOrState::isIn() const
{
    const OMState* parent = getParent();
    return parent && parent->getSubState() == this;
}

OMComponentState::~OMComponentState()
{
    activeLeaf_ = nullptr;
}

bool OMComponentState::isIn() const
{
    const OMState* parent = getParent();
    return parent ? parent->isIn() : true;
}

OMLeafState::~OMLeafState()
{
    component_ = nullptr;
}

int OMLeafState::enterDefault()
{
    enterState();
    return 0;
}

// The base exitState of a leaf clears nothing, so the leaf stays recorded here until another one
// enters or its parent exits.
void OMLeafState::enterState()
{
    if (OMState* parent = getParent()) parent->setSubState(this);
    if (component_) component_->setActiveLeaf(this);
}

// Asks only the direct parent, not the states above it.
bool OMLeafState::isIn() const
{
    const OMState* parent = getParent();
    return parent && parent->getSubState() == this;
}

OMFinalState::OMFinalState(void* owner, OMState* parent, OMComponentState* component, const char*)
    : OMLeafState(parent, component), owner_(owner)
{
}

OMFinalState::~OMFinalState()
{
    owner_ = nullptr;
}

}  // namespace OXF
