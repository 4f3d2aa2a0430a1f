/*
 * Holds a fixed table of binary operators on doubles and evaluates "left operator right" for text
 * operands. The constructor makes one object for each known operator and indexes it by its string;
 * getCalculation looks it up there, and evaluate resolves the operands and runs it. An unknown
 * operator is no special case for callers: they get an object whose calculate fails, which
 * evaluate reports as Invalid. After construction the tables are only read.
 */
#include "commands/CMDI/CCalculationFactory.h"

#include "commands/CMDI/NumberConversion.h"
#include "serialisation/SERI/ScanNumber.h"

namespace CMDI {

namespace {

// An operand as the integer operators take it: truncated toward zero, cut to 32 bits.
std::int64_t whole(double value)
{
    return truncateToLow32(value);
}

// Comparisons give a plain double, so their result can be an operand of a further calculation.
double truth(bool holds)
{
    return holds ? 1.0 : 0.0;
}

}  // namespace

CCalculationFactory::ICalculation::~ICalculation() = default;

// Stands in for a null result of the lookup. It is kept outside the table, so neither getNames nor
// a search for the empty name in m_byName meets it.
class CCalculationFactory::CUnknownCalculation final : public ICalculation {
public:
    CUnknownCalculation() : ICalculation("") {}
    bool calculate(double, double, double&) const override { return false; }
};

// One calculation that always succeeds: its class, operator string and result from a and b.
#define QEL_CALCULATION(Class, name, formula)                                               \
    class CCalculationFactory::Class final : public ICalculation {                          \
    public:                                                                                 \
        Class() : ICalculation(name) {}                                                     \
        bool calculate(double a, double b, double& result) const override                  \
        {                                                                                   \
            result = (formula);                                                             \
            return true;                                                                    \
        }                                                                                   \
    }

QEL_CALCULATION(CAddition, "+", a + b);
QEL_CALCULATION(CSubtraction, "-", a - b);
QEL_CALCULATION(CMultiplication, "*", a * b);
// A zero divisor is not a failure here, unlike in "%": with IEEE doubles 1 / 0 gives infinity and
// 0 / 0 gives NaN, and calculate still returns true.
QEL_CALCULATION(CDivision, "/", a / b);
// Bitwise, not logical: 6 & 3 gives 2.0, and so does 6.9 & 3.2, as the fractions are cut first.
QEL_CALCULATION(CConjunction, "&", static_cast<double>(whole(a) & whole(b)));
QEL_CALCULATION(CDisjunction, "|", static_cast<double>(whole(a) | whole(b)));
QEL_CALCULATION(CExclusiveDisjunction, "^", static_cast<double>(whole(a) ^ whole(b)));
// Exact comparison without tolerance: a sum of 0.1 and 0.2 is not equal to 0.3 in IEEE doubles.
QEL_CALCULATION(CEqual, "==", truth(a == b));
QEL_CALCULATION(CGreaterEqual, ">=", truth(a >= b));
QEL_CALCULATION(CGreater, ">", truth(a > b));
QEL_CALCULATION(CSmallerEqual, "<=", truth(a <= b));
QEL_CALCULATION(CSmaller, "<", truth(a < b));
QEL_CALCULATION(CUnEqual, "!=", truth(a != b));
// Not to be confused with ">=": 3 => 5 gives the larger operand, 5.0, where 3 >= 5 gives 0.0. If
// either operand is NaN the comparison is false and b is taken.
QEL_CALCULATION(CTakeGreater, "=>", a > b ? a : b);
QEL_CALCULATION(CTakeSmaller, "=<", a < b ? a : b);
// A truth value, not a bit pattern: 1.0 when the operands share no bit. So 4 !& 3 gives 1.0 though
// both are nonzero, and 6 !& 3 gives 0.0 because bit value 2 is common.
QEL_CALCULATION(CNAND, "!&", truth((whole(a) & whole(b)) == 0));
// Looks at the truncated operands, so 0.5 !| 0.9 counts as two zeros and gives 1.0.
QEL_CALCULATION(CNOR, "!|", truth(whole(a) == 0 && whole(b) == 0));

#undef QEL_CALCULATION

// The remainder has the sign of the left operand; a right operand that truncates to 0 has no
// remainder, and the calculation fails.
class CCalculationFactory::CModulo final : public ICalculation {
public:
    // Written out instead of made by the macro, whose calculations cannot fail.
    CModulo() : ICalculation("%") {}
    bool calculate(double a, double b, double& result) const override
    {
        // Tests the truncated operand, not b itself: 0.5 becomes 0, and an integer remainder by 0
        // is undefined.
        if (whole(b) == 0) return false;
        // For example -7 % 3 gives -1.0 and 7.9 % 3.2 gives 1.0. The 64-bit operands leave room
        // for -2147483648 % -1, which would overflow in 32 bits.
        result = static_cast<double>(whole(a) % whole(b));
        return true;
    }
};

CCalculationFactory& CCalculationFactory::getInstance()
{
    static CCalculationFactory factory;
    return factory;
}

CCalculationFactory::CCalculationFactory() : m_unknown(std::make_unique<CUnknownCalculation>())
{
    m_calculations.push_back(std::make_unique<CAddition>());
    m_calculations.push_back(std::make_unique<CSubtraction>());
    m_calculations.push_back(std::make_unique<CMultiplication>());
    m_calculations.push_back(std::make_unique<CDivision>());
    m_calculations.push_back(std::make_unique<CModulo>());
    m_calculations.push_back(std::make_unique<CConjunction>());
    m_calculations.push_back(std::make_unique<CDisjunction>());
    m_calculations.push_back(std::make_unique<CExclusiveDisjunction>());
    m_calculations.push_back(std::make_unique<CEqual>());
    m_calculations.push_back(std::make_unique<CGreaterEqual>());
    m_calculations.push_back(std::make_unique<CGreater>());
    m_calculations.push_back(std::make_unique<CSmallerEqual>());
    m_calculations.push_back(std::make_unique<CSmaller>());
    m_calculations.push_back(std::make_unique<CUnEqual>());
    m_calculations.push_back(std::make_unique<CTakeGreater>());
    m_calculations.push_back(std::make_unique<CTakeSmaller>());
    m_calculations.push_back(std::make_unique<CNAND>());
    m_calculations.push_back(std::make_unique<CNOR>());
    // The map borrows pointers to objects that m_calculations owns; they stay valid because the
    // objects live on the heap and the list is not changed afterwards. Were two operators to share
    // a string, emplace would keep the first.
    for (const auto& calculation : m_calculations) m_byName.emplace(calculation->getName(), calculation.get());
}

const CCalculationFactory::ICalculation& CCalculationFactory::getCalculation(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? *m_unknown : *found->second;
}

std::vector<std::string> CCalculationFactory::getNames() const
{
    std::vector<std::string> names;
    for (const auto& calculation : m_calculations) names.push_back(calculation->getName());
    return names;
}

// Variables win over numbers: with a variable named "5", the operand "5" gives that variable's
// value.
bool CCalculationFactory::getOperandValue(const CCmdSession::CVariableContext* variables, const std::string& operand,
                                          double& value)
{
    if (variables != nullptr && variables->getVariable(operand, value)) return true;
    return SERI::scanDouble(operand, value);
}

CCalculationFactory::EEvaluation CCalculationFactory::evaluate(const CCmdSession::CVariableContext* variables,
                                                               const std::string& left, const ICalculation& calculation,
                                                               const std::string& right, double& result)
{
    double a = 0.0;
    double b = 0.0;
    // A left operand without a value ends the evaluation before the right one is looked at, and
    // result is not written.
    if (!getOperandValue(variables, left, a) || !getOperandValue(variables, right, b)) return EEvaluation::NoOperand;
    return calculation.calculate(a, b, result) ? EEvaluation::Done : EEvaluation::Invalid;
}

}  // namespace CMDI
