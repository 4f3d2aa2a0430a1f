#include "machine/MAC/CMachineControllerMGR.h"

#include "commands/CMDI/CCmdExecuter.h"

namespace MAC {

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
