#include "machine/MAC/CMachineControllerMGR.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "messaging/MSGI/IMsgChannel.h"

namespace MAC {

// Every subsystem has made its receivers by now (the create step ends for all of them before
// any relation is resolved), so what was sent meanwhile reaches them whole.
bool CMachineControllerMGR::doResolveRelations()
{
    MSGI::IMsgChannel::startMessaging();
    return true;
}

void CMachineControllerMGR::onSystemInitialized()
{
    CMDI::CCmdExecuter::executeAllScripts(startupScripts);
}

// Still before any package ends: a script's commands may leave other packages' services.
void CMachineControllerMGR::doPrepareTerminate(TokenPtr token)
{
    CMDI::CCmdExecuter::deleteAllOnCallingThread();
    ISubSystemMGR::doPrepareTerminate(token);
}

}  // namespace MAC
