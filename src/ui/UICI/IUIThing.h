// The life cycle of the UI's things. Every object of a UI application that takes part in it is
// a thing: its owner creates it, loads its parameters, connects it, initialises it and starts
// it, and later deinitialises and terminates it, always in the owner's order. create,
// loadParameters and connect answer whether they worked; initialize and deinitialize confirm
// through the token they are given (keeping a copy keeps the step open). A thing that can run
// (IUIBehavior) is started on a thread and then started.
//
// Things form a tree: each thing keeps a container of child things (made on first use) and, by
// default, passes every request to it; the container passes it to every child in the order they
// were added, each child with its own copy of a token.
#pragma once

#include <vector>

#include "ui/UICI/CUIConfirmationToken.h"

namespace OXF {
class OMThread;
}

namespace UICI {

class CUIThingContainer;

class IUIThing {
public:
    IUIThing() = default;
    IUIThing(const IUIThing&) = delete;
    IUIThing& operator=(const IUIThing&) = delete;
    // Terminates the children and deletes their container: children outlive their parent, or
    // the parent is terminated (which empties the container) before it goes.
    virtual ~IUIThing();
    virtual bool create();
    virtual void deinitialize(CUIConfirmationTokenPtr token);
    virtual void initialize(CUIConfirmationTokenPtr token);
    virtual bool loadParameters();
    virtual bool connect();
    virtual void terminate();

    // The children, made on the first call.
    CUIThingContainer* getChildren();
    bool hasChildren() const { return m_children != nullptr; }

private:
    CUIThingContainer* m_children = nullptr;
};

class IUIBehavior : public IUIThing {
public:
    // Whether its statechart (and those it contains) started on the thread.
    virtual bool startOnThread(OXF::OMThread* thread) = 0;
    virtual void start() = 0;
};

// The children of a thing, in insertion order; it does not own them. Every operation runs on
// every entry, also after one has failed.
class CUIThingContainer : public IUIBehavior {
public:
    // Null, or a thing added before, is a failed check (nothing is added).
    void addThing(IUIThing* thing);

    // The results joined by logical and (true for no things).
    bool create() override;
    bool loadParameters() override;
    bool connect() override;
    // Each thing gets its own copy of the token; with no things the token is only released.
    void initialize(CUIConfirmationTokenPtr token) override;
    void deinitialize(CUIConfirmationTokenPtr token) override;
    // Terminates every thing, then empties the lists.
    void terminate() override;
    // On every behaviour; true only when all answered true.
    bool startOnThread(OXF::OMThread* thread) override;
    void start() override;

    const std::vector<IUIThing*>& getThings() const { return m_things; }
    const std::vector<IUIBehavior*>& getBehaviors() const { return m_behaviors; }

private:
    std::vector<IUIThing*> m_things;
    std::vector<IUIBehavior*> m_behaviors;
};

}  // namespace UICI
