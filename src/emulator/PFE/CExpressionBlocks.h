// The blocks of the expression network without memory: arithmetic, logic, comparisons, the
// selector, the constant, the reference to a named expression and the conversions between
// continuous values and counts. Each block finds its inputs among its nested expressions by
// fixed keys, in the order given, and computes its value from their current values.
//
// Tests against 0 are exact; a value that is not a number counts as non-zero, and makes the
// comparisons give 0. The divisions are not guarded: a divisor of 0 gives an infinite value
// or not-a-number, as double arithmetic does.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "emulator/PFE/CExpression.h"

namespace PFE {

// The kit of a block: N inputs by key, looked up after the attributes.
template <std::size_t N>
class TBlock : public CExpression {
public:
    using Keys = std::array<const char*, N>;

    void resolve() override
    {
        resolveAttributes();
        for (std::size_t i = 0; i < N; ++i) m_inputs[i] = takeInput(m_keys[i]);
    }

protected:
    explicit TBlock(const Keys& keys) : m_keys(keys) {}
    TBlock(const Keys& keys, Arithmetic arithmetic) : CExpression(arithmetic), m_keys(keys) {}

    // Reads the block's attributes; the inputs are looked up after.
    virtual void resolveAttributes() {}
    // The current value of input i.
    double input(std::size_t i) { return m_inputs[i]->getValue(); }

private:
    Keys m_keys;
    std::array<CExpression*, N> m_inputs{};
};

class CJunction : public TBlock<2> {
protected:
    CJunction() : TBlock({"InputA", "InputB"}) {}
};

class CComparsion : public TBlock<2> {
protected:
    CComparsion() : TBlock({"AValue", "BValue"}) {}
};

class CAddition final : public TBlock<2> {
    QEL_EXPRESSION_TYPE("Addition");
    using ComputeReadsOnlyInputs = CAddition;
    CAddition() : TBlock({"SummandA", "SummandB"}, Arithmetic::sum) {}
    double compute() override { return input(0) + input(1); }
};

class CSubstraction final : public TBlock<2> {
    QEL_EXPRESSION_TYPE("Substraction");
    using ComputeReadsOnlyInputs = CSubstraction;
    CSubstraction() : TBlock({"Minuend", "Subtrahend"}, Arithmetic::difference) {}
    double compute() override { return input(0) - input(1); }
};

class CMultiplication final : public TBlock<2> {
    QEL_EXPRESSION_TYPE("Multiplication");
    using ComputeReadsOnlyInputs = CMultiplication;
    CMultiplication() : TBlock({"FactorA", "FactorB"}, Arithmetic::product) {}
    double compute() override { return input(0) * input(1); }
};

class CDivision final : public TBlock<2> {
    QEL_EXPRESSION_TYPE("Division");
    using ComputeReadsOnlyInputs = CDivision;
    CDivision() : TBlock({"Dividend", "Divisor"}, Arithmetic::quotient) {}
    double compute() override { return input(0) / input(1); }
};

class CNegation : public TBlock<1> {
    QEL_EXPRESSION_TYPE("Negation");
    using ComputeReadsOnlyInputs = CNegation;
    CNegation() : TBlock({"Input"}) {}
    double compute() override { return input(0) == 0.0 ? 1.0 : 0.0; }
};

// InputB is not computed when InputA decides.
class CConjunction : public CJunction {
    QEL_EXPRESSION_TYPE("Conjunction");
    using ComputeReadsOnlyInputs = CConjunction;
    double compute() override { return input(0) != 0.0 && input(1) != 0.0 ? 1.0 : 0.0; }
};

class CDisjunction : public CJunction {
    QEL_EXPRESSION_TYPE("Disjunction");
    using ComputeReadsOnlyInputs = CDisjunction;
    double compute() override { return input(0) != 0.0 || input(1) != 0.0 ? 1.0 : 0.0; }
};

class CALessThanBComparsion : public CComparsion {
    QEL_EXPRESSION_TYPE("ALessThanBComparsion");
    using ComputeReadsOnlyInputs = CALessThanBComparsion;
    double compute() override { return input(0) < input(1) ? 1.0 : 0.0; }
};

class CAGreaterThanBComparsion : public CComparsion {
    QEL_EXPRESSION_TYPE("AGreaterThanBComparsion");
    using ComputeReadsOnlyInputs = CAGreaterThanBComparsion;
    double compute() override { return input(0) > input(1) ? 1.0 : 0.0; }
};

// Equal within 1e-13.
class CAEqualBComparsion : public CComparsion {
    QEL_EXPRESSION_TYPE("AEqualBComparsion");
    using ComputeReadsOnlyInputs = CAEqualBComparsion;
    double compute() override;
};

// Computes only the input it selects.
class CCondition : public TBlock<3> {
    QEL_EXPRESSION_TYPE("Condition");
    using ComputeReadsOnlyInputs = CCondition;
    CCondition() : TBlock({"Condition", "TrueValue", "FalseValue"}) {}
    double compute() override { return input(0) != 0.0 ? input(1) : input(2); }
};

// The attribute "Value" (Float).
class CConstantExpression final : public TBlock<0> {
    QEL_EXPRESSION_TYPE("ConstantExpression");
    CConstantExpression() : TBlock({}, Arithmetic::constant) {}
    double compute() override { return m_value; }

protected:
    void resolveAttributes() override { m_value = readFloat("Value"); }

private:
    double m_value = 0.0;
};

// The value of the top-level expression that "ReferencedExpression" (Text) names, its one
// input; a name that is missing or names a cloned point is refused.
class CExpressionReference final : public CExpression {
    QEL_EXPRESSION_TYPE("ExpressionReference");
    using ComputeReadsOnlyInputs = CExpressionReference;
    CExpressionReference() : CExpression(Arithmetic::copy) {}
    void resolve() override;
    double compute() override { return m_referenced != nullptr ? m_referenced->getValue() : 0.0; }

private:
    std::string m_name;
    CExpression* m_referenced = nullptr;
};

// DigitalValue / Denominator.
class CDigitalToFloatingConversion : public TBlock<2> {
    QEL_EXPRESSION_TYPE("DigitalToFloatingConversion");
    using ComputeReadsOnlyInputs = CDigitalToFloatingConversion;
    CDigitalToFloatingConversion() : TBlock({"DigitalValue", "Denominator"}) {}
    double compute() override { return input(0) / input(1); }
};

// The count on a ring of Denominator steps: rem(floor(FloatingValue x Denominator),
// Denominator), the remainder taking the sign of the dividend.
class CFloatingToDigitalConversion : public TBlock<2> {
    QEL_EXPRESSION_TYPE("FloatingToDigitalConversion");
    using ComputeReadsOnlyInputs = CFloatingToDigitalConversion;
    CFloatingToDigitalConversion() : TBlock({"FloatingValue", "Denominator"}) {}
    double compute() override;
};

// The phase 0 to 3 of a two-channel encoder signal: that count's remainder by 4.
class CFloatingToABSignalConversion : public TBlock<2> {
    QEL_EXPRESSION_TYPE("FloatingToABSignalConversion");
    using ComputeReadsOnlyInputs = CFloatingToABSignalConversion;
    CFloatingToABSignalConversion() : TBlock({"FloatingValue", "Denominator"}) {}
    double compute() override;
};

}  // namespace PFE
