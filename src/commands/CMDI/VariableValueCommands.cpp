/*
 * Carries out the script commands on session variables: the two writing commands share one pair of
 * streamed attributes and end by reporting success or failing with a reason.
 */
#include "commands/CMDI/VariableValueCommands.h"

#include "serialisation/SERI/Serialize.h"

namespace CMDI {

void CVariableValueCmd::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Value", m_value);
}

void CCmdSetVariable::execute()
{
    getSession()->getVariableContext(true)->setVariable(m_name, m_value);
    notifySuccessful();
}

void CCmdIncrementVariable::execute()
{
    // With false no context is made, so an increment before any set fails below; 2.5 stored and
    // Value 1.5 gives 4.0.
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(false);
    double value = 0.0;
    if (variables == nullptr) return failWith("No Variable-Context available. Missing CCmdSetVariable");
    if (!variables->getVariable(m_name, value)) return failWith("Variable not found!");
    variables->setVariable(m_name, value + m_value);
    notifySuccessful();
}

void CCmdCheckVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "Name", m_name);
    SERI::stream(context, "Value", m_value);
}

}  // namespace CMDI
