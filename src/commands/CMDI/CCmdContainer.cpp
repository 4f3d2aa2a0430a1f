#include "commands/CMDI/CCmdContainer.h"

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

OXF::OMThread* CCmdContainer::getThread()
{
    return getSession() != nullptr ? getSession()->getThread() : nullptr;
}

void CCmdContainer::doPrepare()
{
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
