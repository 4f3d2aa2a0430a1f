/*
 * Carries life-cycle requests down a tree of things: a thing hands the request to its container,
 * which calls its entries in insertion order. Entries that can also run are kept in a second list,
 * so starting skips plain things. Both lists hold plain pointers, and terminate is the call that
 * empties them.
 */
#include "ui/UICI/IUIThing.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"

namespace UICI {

IUIThing::~IUIThing()
{
    // Tests the member instead of calling getChildren, which would make a container only to delete
    // it.
    if (m_children != nullptr) {
        m_children->terminate();
        delete m_children;
    }
}

CUIThingContainer* IUIThing::getChildren()
{
    if (m_children == nullptr) m_children = new CUIThingContainer;
    return m_children;
}

bool IUIThing::create()
{
    return getChildren()->create();
}

void IUIThing::deinitialize(CUIConfirmationTokenPtr token)
{
    getChildren()->deinitialize(std::move(token));
}

void IUIThing::initialize(CUIConfirmationTokenPtr token)
{
    getChildren()->initialize(std::move(token));
}

bool IUIThing::loadParameters()
{
    return getChildren()->loadParameters();
}

bool IUIThing::connect()
{
    return getChildren()->connect();
}

void IUIThing::terminate()
{
    getChildren()->terminate();
}

void CUIThingContainer::addThing(IUIThing* thing)
{
    QEL_ASSERT(thing != nullptr);
    if (thing == nullptr) return;
    const bool known = std::find(m_things.begin(), m_things.end(), thing) != m_things.end();
    QEL_ASSERT(!known);
    if (known) return;
    m_things.push_back(thing);
    // The cast picks out runnable things, so m_behaviors stays a subset of m_things in the same
    // order.
    if (auto* behavior = dynamic_cast<IUIBehavior*>(thing)) m_behaviors.push_back(behavior);
}

namespace {

template <class List, class Call>
bool all(const List& list, Call call)
{
    bool result = true;
    // The call stands before && so that an earlier failure cannot skip it: false, then true gives
    // false, yet both ran. Looping over a copy keeps the iteration valid if a call adds a thing.
    for (auto* entry : List(list)) result = call(*entry) && result;
    return result;
}

}  // namespace

bool CUIThingContainer::create()
{
    return all(m_things, [](IUIThing& t) { return t.create(); });
}

bool CUIThingContainer::loadParameters()
{
    return all(m_things, [](IUIThing& t) { return t.loadParameters(); });
}

bool CUIThingContainer::connect()
{
    return all(m_things, [](IUIThing& t) { return t.connect(); });
}

void CUIThingContainer::initialize(CUIConfirmationTokenPtr token)
{
    // The parameter keeps its own reference until the loop ends, so the step cannot complete while
    // later things are still to be asked.
    for (IUIThing* thing : std::vector<IUIThing*>(m_things)) thing->initialize(token);
}

void CUIThingContainer::deinitialize(CUIConfirmationTokenPtr token)
{
    for (IUIThing* thing : std::vector<IUIThing*>(m_things)) thing->deinitialize(token);
}

void CUIThingContainer::terminate()
{
    for (IUIThing* thing : std::vector<IUIThing*>(m_things)) thing->terminate();
    m_things.clear();
    m_behaviors.clear();
}

bool CUIThingContainer::startOnThread(OXF::OMThread* thread)
{
    return all(m_behaviors, [thread](IUIBehavior& b) { return b.startOnThread(thread); });
}

void CUIThingContainer::start()
{
    for (IUIBehavior* behavior : std::vector<IUIBehavior*>(m_behaviors)) behavior->start();
}

}  // namespace UICI
