/*
 * Passes the life cycle of a container on to its nested commands and turns their two end callbacks
 * into one nestedEnded call. The subclass supplies the list and decides what an end means.
 */
#include "commands/CMDI/CCmdContainer.h"

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

OXF::OMThread* CCmdContainer::getThread()
{
    return getSession() != nullptr ? getSession()->getThread() : nullptr;
}

void CCmdContainer::onCmdFailed()
{
    // The check drops an end that arrives when the container's run is already over.
    if (isRunning()) nestedEnded(false);
}

void CCmdContainer::onCmdSuccessful()
{
    if (isRunning()) nestedEnded(true);
}

std::vector<ICmd*> CCmdContainer::present(std::initializer_list<ICmd*> commands)
{
    std::vector<ICmd*> nested;
    for (ICmd* command : commands) {
        if (command != nullptr) nested.push_back(command);
    }
    return nested;
}

void CCmdContainer::notify(bool successful)
{
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

void CCmdContainer::doPrepare()
{
    // Nested commands share the container's own session, and so its variables.
    for (ICmd* command : getNestedCommands()) command->prepare(getSession());
}

void CCmdContainer::doReset()
{
    for (ICmd* command : getNestedCommands()) command->reset();
}

void CCmdContainer::doTerminate()
{
    for (ICmd* command : getNestedCommands()) command->terminate();
}

}  // namespace CMDI
