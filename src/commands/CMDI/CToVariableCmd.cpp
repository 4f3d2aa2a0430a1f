/*
 * Stores the value before it notifies, so the variable is already set when the outcome goes out; a
 * failing readValue that leaves value alone stores 0.0.
 */
#include "commands/CMDI/CToVariableCmd.h"

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

void CToVariableCmd::storeVariable(const std::string& name, double value)
{
    getSession()->getVariableContext(true)->setVariable(name, value);
}

void CToVariableCmd::execute()
{
    double value = 0.0;
    const bool valid = readValue(value);
    storeVariable(m_variable, value);
    if (valid) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace CMDI
