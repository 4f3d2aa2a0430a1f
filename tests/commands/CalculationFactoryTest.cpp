// The operators of the computing variable commands, against a table of cases, and the rule
// that reads an operand as a variable or a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/CMDI/CCalculationFactory.h"

using CMDI::CCalculationFactory;

namespace {

// A row passes when calculate() returns true and gives exactly this result, as the comparison has
// no tolerance. Bit and modulo operators cut fractions toward zero first: 7.9 % 3.2 is 7 % 3 = 1,
// 6.7 & 3.2 is 6 & 3 = 2, and "!|" turns 0.4 and -0.6 into 0 | 0, whose negation is 1.
struct OperatorCase {
    const char* op;
    double left;
    double right;
    double result;
};

// Transcribed from the description of each operator.
const OperatorCase operatorCases[] = {
    {"+", 2.5, 1.5, 4.0},       {"-", 2.5, 1.5, 1.0},      {"*", 2.5, -2.0, -5.0},    {"/", 7.0, 2.0, 3.5},
    {"%", 7.9, 3.2, 1.0},       {"%", -7.0, 3.0, -1.0},    {"%", 7.0, -3.0, 1.0},     {"&", 6.7, 3.2, 2.0},
    {"|", 4.9, 3.2, 7.0},       {"^", 6.0, 3.0, 5.0},      {"==", 2.0, 2.0, 1.0},     {"==", 2.0, 2.5, 0.0},
    {"!=", 2.0, 2.5, 1.0},      {"!=", 2.0, 2.0, 0.0},     {">", 3.0, 2.0, 1.0},      {">", 2.0, 2.0, 0.0},
    {"<", 2.0, 2.0, 0.0},       {"<", 1.0, 2.0, 1.0},      {">=", 2.0, 2.0, 1.0},     {">=", 1.0, 2.0, 0.0},
    {"<=", 2.0, 2.0, 1.0},      {"<=", 3.0, 2.0, 0.0},     {"=>", 3.0, 2.0, 3.0},     {"=>", -0.0, 0.0, 0.0},
    {"=<", 3.0, 2.0, 2.0},      {"=<", 1.0, 2.0, 1.0},     {"!&", 4.0, 3.0, 1.0},     {"!&", 6.0, 3.0, 0.0},
    {"!|", 0.4, -0.6, 1.0},     {"!|", 0.0, 1.0, 0.0},
    // Integer operators on operands beyond 32 bits keep the low bits, without overflow.
    {"%", -2147483648.0, -1.0, 0.0}, {"&", 4294967297.0, 1.0, 1.0},
};

}  // namespace

TEST(CalculationFactoryTest, EveryOperatorGivesItsResult)
{
    const CCalculationFactory& factory = CCalculationFactory::getInstance();
    for (const OperatorCase& c : operatorCases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.left) + " " + std::to_string(c.right));
        const CCalculationFactory::ICalculation& calculation = factory.getCalculation(c.op);
        EXPECT_EQ(calculation.getName(), c.op);
        // No row expects -99, so an operator that returns true without writing its result is
        // caught by the comparison below.
        double result = -99.0;
        ASSERT_TRUE(calculation.calculate(c.left, c.right, result));
        EXPECT_EQ(result, c.result);
    }
    // Comparing vectors fixes the order of the names as well as their set, and that order differs
    // from the table's: ">=" stands before ">".
    EXPECT_EQ(factory.getNames(), (std::vector<std::string>{"+", "-", "*", "/", "%", "&", "|", "^", "==", ">=", ">",
                                                             "<=", "<", "!=", "=>", "=<", "!&", "!|"}));
}

TEST(CalculationFactoryTest, UnknownOperatorsAndModuloByZeroFailWithoutResult)
{
    const CCalculationFactory& factory = CCalculationFactory::getInstance();
    for (const char* op : {"=", "<>", "", "+ ", "and"}) {
        // An unknown operator still yields an object that can be called: its name is empty, and
        // calculate() returns false and leaves the result as it was. "+ " shows that names are not
        // trimmed.
        const CCalculationFactory::ICalculation& calculation = factory.getCalculation(op);
        EXPECT_EQ(calculation.getName(), "") << op;
        double result = 5.0;
        EXPECT_FALSE(calculation.calculate(1.0, 2.0, result)) << op;
        EXPECT_EQ(result, 5.0);
    }
    double result = 5.0;
    // 0.7 is cut to 0 before the modulo, so this divides by zero although the operand itself is
    // not 0.
    EXPECT_FALSE(factory.getCalculation("%").calculate(7.0, 0.7, result));
    EXPECT_EQ(result, 5.0);
    // "/" takes the doubles uncut: 1.0 / 0.0 succeeds with infinity where "%" fails.
    ASSERT_TRUE(factory.getCalculation("/").calculate(1.0, 0.0, result));
    EXPECT_TRUE(std::isinf(result));
}

TEST(CalculationFactoryTest, AnOperandIsAVariableFirstThenANumber)
{
    CMDI::CCmdSession::CVariableContext variables;
    variables.setVariable("speed", 12.5);
    // With a number as a variable's name the order of the lookup shows: "3" must give 30 and not
    // 3, while "4", which no variable has, is read as 4.
    variables.setVariable("3", 30.0);
    const struct {
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {"speed", true, 12.5}, {"3", true, 30.0},   {"4", true, 4.0},      {"  -2.5", true, -2.5},
        {"7rpm", true, 7.0},   {"rpm", false, 0.0}, {"", false, 0.0},      {"   ", false, 0.0},
        {"Speed", false, 0.0}, {"1e3", true, 1000.0},
    };
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(CCalculationFactory::getOperandValue(&variables, c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    double value = 0.0;
    EXPECT_TRUE(CCalculationFactory::getOperandValue(nullptr, "8", value));
    EXPECT_EQ(value, 8.0);
}
