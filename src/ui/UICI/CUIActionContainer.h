// Two small actions of the application frame. CUIActionContainer runs a list of actions as one
// (in the order added) and is a thing of the application tree: create takes a reference to
// itself and terminate gives it back; when its count drops to 0 it lets its actions go and
// stays alive (its creator destroys it). CUIActionAction runs another widget action, so that a
// widget's action can be used where a value action is wanted.
#pragma once

#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIThing.h"

namespace UICI {

class CUIActionContainer : public IUIAction, public IUIThing {
public:
    CUIActionContainer() = default;
    ~CUIActionContainer() override;

    // Null is a failed check (nothing added); an action already listed is ignored.
    void addAction(IUIAction* action);
    std::size_t getActionCount() const { return m_actions.size(); }

    using IUIAction::execute;
    // Every action with the same value.
    void execute(float value) override;
    // Releases every action instead of deleting the container.
    void deleteSelf() override;

    bool create() override;
    void terminate() override;

private:
    std::vector<IUIAction*> m_actions;
};

class CUIActionAction : public IUIAction {
public:
    CUIActionAction() = default;
    // Holds the target (null: the action does nothing).
    explicit CUIActionAction(UIF::IUIFActionCB* target) : m_target(target) {}

    using IUIAction::execute;
    // Runs the target with no sending widget; the value is ignored.
    void execute(float value) override;

private:
    MMU::CRcPtr<UIF::IUIFActionCB> m_target;
};

}  // namespace UICI
