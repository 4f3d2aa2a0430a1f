// The operators of the computing variable commands: a short operator string ("+", ">=",
// "!&" ...) names a calculation that combines two doubles into one; comparisons and logical
// operators give 1.0 or 0.0, the integer operators work on the operands truncated toward zero
// to 32 bits. A string the factory does not know gives the unknown calculation, which always
// fails. Operands are variable names or numbers (getOperandValue).
//
//     const CCalculationFactory::ICalculation& op = CCalculationFactory::getInstance().getCalculation(">=");
//     double result = 0.0;
//     if (op.calculate(left, right, result)) ...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdSession.h"

namespace CMDI {

class CCalculationFactory {
public:
    class ICalculation {
    public:
        explicit ICalculation(std::string name) : m_name(std::move(name)) {}
        virtual ~ICalculation();
        // False (and the result untouched) when the operands cannot be combined.
        virtual bool calculate(double left, double right, double& result) const = 0;
        const std::string& getName() const { return m_name; }

    private:
        std::string m_name;
    };

    class CUnknownCalculation;
    class CAddition;
    class CSubtraction;
    class CMultiplication;
    class CDivision;
    class CModulo;
    class CConjunction;
    class CDisjunction;
    class CExclusiveDisjunction;
    class CEqual;
    class CGreaterEqual;
    class CGreater;
    class CSmallerEqual;
    class CSmaller;
    class CUnEqual;
    class CTakeGreater;
    class CTakeSmaller;
    class CNAND;
    class CNOR;

    // Made on first use, kept until the process ends.
    static CCalculationFactory& getInstance();

    // The calculation of the operator string (exact), else the unknown calculation.
    const ICalculation& getCalculation(const std::string& name) const;
    // The operator strings the factory knows, in the order the calculations were made.
    std::vector<std::string> getNames() const;

    enum class EEvaluation { Done, NoOperand, Invalid };
    // Both operands (left first), then the calculation: Done with the result, NoOperand when
    // an operand is no value, Invalid when the calculation fails.
    static EEvaluation evaluate(const CCmdSession::CVariableContext* variables, const std::string& left,
                                const ICalculation& calculation, const std::string& right, double& result);

    // The operand's value: the variable of that exact name when the store (may be null) has
    // one, else the text read as a number from its start (leading blanks skipped, the rest
    // ignored); false when it is neither.
    static bool getOperandValue(const CCmdSession::CVariableContext* variables, const std::string& operand,
                                double& value);

private:
    CCalculationFactory();

    std::vector<std::unique_ptr<ICalculation>> m_calculations;
    std::map<std::string, const ICalculation*> m_byName;
    std::unique_ptr<ICalculation> m_unknown;
};

}  // namespace CMDI
