/*
 * Computes and compares session variables. The commands with an operator look it up by its text
 * once, when they are read, and later pass it with the operand names to
 * CCalculationFactory::evaluate, whose outcome separates a result from a missing operand and an
 * invalid calculation. The permanent calculation starts observing the variable store after a
 * successful execute and then recomputes inside the setVariable call that changed an operand.
 */
#include "commands/CMDI/CalculationCommands.h"

#include "framework/TCSI/TraceLevels.h"
#include "serialisation/SERI/Serialize.h"

namespace CMDI {

namespace {

std::string notFound(const std::string& name1, const std::string& name2)
{
    return "Variable1: " + name1 + " or Variable2: " + name2 + " not found";
}

}  // namespace

SERI::IInputStreamer& CCalculationCmd::readFrom(SERI::IInputStreamer& streamer)
{
    ICmd::readFrom(streamer);
    // Must follow ICmd::readFrom, which reads the m_calculation used as key here.
    m_operator = &CCalculationFactory::getInstance().getCalculation(m_calculation);
    return streamer;
}

void CCalculationCmd::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "NameResult", m_nameResult);
    SERI::stream(context, "Name1", m_name1);
    SERI::stream(context, "Calculation", m_calculation);
    SERI::stream(context, "Name2", m_name2);
}

CCalculationFactory::EEvaluation CCalculationCmd::recalculate()
{
    CCmdSession::CVariableContext* variables = getSession()->getVariableContext(true);
    double result = 0.0;
    const auto outcome = CCalculationFactory::evaluate(variables, m_name1, *m_operator, m_name2, result);
    if (outcome == CCalculationFactory::EEvaluation::Done) variables->setVariable(m_nameResult, result);
    return outcome;
}

void CCmdCalculateVariable::execute()
{
    switch (recalculate()) {
    case CCalculationFactory::EEvaluation::Done: return notifySuccessful();
    case CCalculationFactory::EEvaluation::NoOperand: return failWith(notFound(m_name1, m_name2));
    case CCalculationFactory::EEvaluation::Invalid: return failWith("Invalid Calculation: " + m_calculation);
    }
}

void CCmdCalculateVariablePermanent::doReset()
{
    // For x = x + y the result is also the first operand, so m_watch1 is false and only y is
    // watched; otherwise storing x would call for another recomputation.
    m_watch1 = m_nameResult != m_name1;
    m_watch2 = m_nameResult != m_name2;
}

void CCmdCalculateVariablePermanent::execute()
{
    if (!m_watch1 && !m_watch2) return failWith("Result and both Variables have the same name: " + m_nameResult);
    // An earlier run may have left this command registered, so a change can come back during this
    // recalculation too; the flag lets onVariableChanged detect it.
    m_recalculating = true;
    const bool calculated = recalculate() == CCalculationFactory::EEvaluation::Done;
    m_recalculating = false;
    if (!calculated) {
        return failWith(notFound(m_name1, m_name2) + " or unknown Calculation: " + m_calculation);
    }
    // Registered only after a success, so a failing run adds no observer.
    observe(getSession()->getVariableContext(true));
    notifySuccessful();
}

void CCmdCalculateVariablePermanent::onVariableChanged(const std::string& name, double)
{
    if (!(m_watch1 && name == m_name1) && !(m_watch2 && name == m_name2)) return;
    // Take one command that computes b from a and another that computes a from b. Setting a makes
    // the first store b, which makes the second store a, which calls the first again while its
    // flag is still set. It stops here, and a keeps the second command's value.
    if (m_recalculating) {
        trace("Cycle of permanent calculations through " + m_nameResult + ": not recomputed", TCSI::Level::Error);
        return;
    }
    m_recalculating = true;
    // With any outcome but Done the result variable keeps its former value.
    recalculate();
    m_recalculating = false;
}

SERI::IInputStreamer& CCmdCompareVariable::readFrom(SERI::IInputStreamer& streamer)
{
    ICmd::readFrom(streamer);
    m_operator = &CCalculationFactory::getInstance().getCalculation(m_comparison);
    return streamer;
}

void CCmdCompareVariable::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "Name1", m_name1);
    SERI::stream(context, "Comparison", m_comparison);
    SERI::stream(context, "Name2", m_name2);
}

bool CCmdCompareVariable::isFulfilled()
{
    double result = 0.0;
    // A missing operand or invalid comparison counts as not fulfilled, so a command with a
    // time-out keeps waiting, and the line is traced again at each change of a watched variable.
    switch (CCalculationFactory::evaluate(variables(), m_name1, *m_operator, m_name2, result)) {
    case CCalculationFactory::EEvaluation::Done: return result != 0.0;
    case CCalculationFactory::EEvaluation::NoOperand: trace(notFound(m_name1, m_name2), TCSI::Level::Error); break;
    case CCalculationFactory::EEvaluation::Invalid: trace("Invalid Comparison: " + m_comparison, TCSI::Level::Error); break;
    }
    return false;
}

void CCmdCompareVariableIsInRange::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "NameA", m_nameA);
    SERI::stream(context, "NameB", m_nameB);
    SERI::stream(context, "Delta", m_delta);
}

bool CCmdCompareVariableIsInRange::isFulfilled()
{
    double a = 0.0;
    double b = 0.0;
    if (!variables()->getVariable(m_nameA, a) || !variables()->getVariable(m_nameB, b)) return false;
    // Both ends belong to the range: with NameB at 10 and Delta 0.5, values from 9.5 to 10.5
    // fulfil the wait.
    return b - m_delta <= a && a <= b + m_delta;
}

}  // namespace CMDI
