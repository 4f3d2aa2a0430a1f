#include "machine/MAC/CMachineControllerMGR.h"

#include "commands/CMDI/CCmdExecuter.h"
#include "system/SYMI/CSubSystemInstance.h"

namespace MAC {

namespace {
constinit SYMI::CSubSystemInstance<CMachineControllerMGR> s_instance;
}

CMachineControllerMGR::~CMachineControllerMGR()
{
    s_instance.clear(this);
}

void CMachineControllerMGR::setInstance(CMachineControllerMGR* manager)
{
    s_instance.set(manager);
}

CMachineControllerMGR* CMachineControllerMGR::getInstance()
{
    return s_instance.get();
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
