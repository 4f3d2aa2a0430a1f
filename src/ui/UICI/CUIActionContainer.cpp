/*
 * Holds one counted reference per listed action, from addAction until deleteSelf or the destructor
 * gives it back.
 */
#include "ui/UICI/CUIActionContainer.h"

#include <algorithm>

#include "framework/TCSI/Assertion.h"

namespace UICI {

CUIActionContainer::~CUIActionContainer()
{
    for (IUIAction* action : m_actions) action->release();
}

void CUIActionContainer::addAction(IUIAction* action)
{
    QEL_ASSERT(action != nullptr);
    if (action == nullptr || std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end()) return;
    action->addRef();
    m_actions.push_back(action);
}

void CUIActionContainer::execute(float value)
{
    // The loop walks a copy, so an action added during the run waits for the next execute.
    for (IUIAction* action : std::vector<IUIAction*>(m_actions)) action->execute(value);
}

void CUIActionContainer::deleteSelf()
{
    // The list is emptied before the first release, so whatever a release sets off finds no
    // actions here.
    std::vector<IUIAction*> actions;
    actions.swap(m_actions);
    for (IUIAction* action : actions) action->release();
}

bool CUIActionContainer::create()
{
    addRef();
    return true;
}

void CUIActionContainer::terminate()
{
    release();
}

void CUIActionAction::execute(float)
{
    if (!m_target.isNull()) m_target->execute(static_cast<PegThing*>(nullptr));
}

}  // namespace UICI
