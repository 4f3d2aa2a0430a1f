// The commands that compute and compare session variables with the operators of
// CCalculationFactory; operands ("Name1", "Name2") are variable names or numbers.
// CCmdCalculateVariable stores one result in "NameResult"; CCmdCalculateVariablePermanent
// does so and then recomputes whenever an operand variable changes, for as long as the
// command exists (an operand named like the result is not watched; a cycle of permanent
// calculations is cut with an Error line). CCmdCompareVariable waits until "Name1"
// "Comparison" "Name2" holds, CCmdCompareVariableIsInRange until "NameA" lies within "Delta"
// of "NameB" (both the TimeoutMs rule of waiting checks).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CMDI/CCalculationFactory.h"
#include "commands/CMDI/CVariableObserver.h"
#include "commands/CMDI/CVariableWaitCmd.h"
#include "commands/CMDI/CommandClass.h"

namespace CMDI {

// The attributes of a calculation, its operator chosen when the command is read.
class CCalculationCmd : public ICmd {
public:
    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;

protected:
    // Evaluates the operands and the operator and, when that succeeds, sets NameResult.
    CCalculationFactory::EEvaluation recalculate();

    std::string m_nameResult;
    std::string m_name1;
    std::string m_calculation;
    std::string m_name2;
    const CCalculationFactory::ICalculation* m_operator = &CCalculationFactory::getInstance().getCalculation("");
};

class CCmdCalculateVariable : public TCmd<CCmdCalculateVariable, CCalculationCmd> {
    QEL_COMMAND(CCmdCalculateVariable);

    void execute() override;
};

class CCmdCalculateVariablePermanent : public TCmd<CCmdCalculateVariablePermanent, CCalculationCmd>,
                                       public CVariableObserver {
    QEL_COMMAND(CCmdCalculateVariablePermanent);

    void doReset() override;
    void execute() override;
    void onVariableChanged(const std::string& name, double value) override;

private:
    bool m_watch1 = true;
    bool m_watch2 = true;
    // Set while this command recomputes: a change that comes back to it is a cycle.
    bool m_recalculating = false;
};

class CCmdCompareVariable : public TCmd<CCmdCompareVariable, CVariableWaitCmd> {
    QEL_COMMAND(CCmdCompareVariable);

    SERI::IInputStreamer& readFrom(SERI::IInputStreamer& streamer) override;
    void serialize(SERI::ISerContext& context) override;

private:
    bool isFulfilled() override;
    bool watches(const std::string& name) const override { return name == m_name1 || name == m_name2; }
    const char* noVariablesText() const override { return "Missing Variable Context"; }

    std::string m_name1;
    std::string m_comparison;
    std::string m_name2;
    const CCalculationFactory::ICalculation* m_operator = &CCalculationFactory::getInstance().getCalculation("");
};

class CCmdCompareVariableIsInRange : public TCmd<CCmdCompareVariableIsInRange, CVariableWaitCmd> {
    QEL_COMMAND(CCmdCompareVariableIsInRange);

    void serialize(SERI::ISerContext& context) override;

private:
    bool isFulfilled() override;
    bool watches(const std::string& name) const override { return name == m_nameA || name == m_nameB; }

    std::string m_nameA;
    std::string m_nameB;
    double m_delta = 0.0;
};

}  // namespace CMDI
