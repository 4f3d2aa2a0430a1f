/*
 * Tests for the variable store before the wait begins, because an isFulfilled may use variables()
 * without a null check.
 */
#include "commands/CMDI/CVariableWaitCmd.h"

namespace CMDI {

void CVariableWaitCmd::execute()
{
    if (variables() == nullptr) return failWith(noVariablesText());
    CWaitingCmd::execute();
}

void CVariableWaitCmd::onVariableChanged(const std::string& name, double)
{
    if (isRunning() && watches(name) && isFulfilled()) fulfilled();
}

}  // namespace CMDI
