#include "emulator/PFE/CExpressionBlocks.h"

#include <cmath>

#include "serialisation/BTI/NumericFunctions.h"

namespace PFE {

namespace {

// The count of value on a ring of denominator steps (NaN for a denominator of 0).
double ringCount(double value, double denominator)
{
    return std::fmod(std::floor(value * denominator), denominator);
}

}  // namespace

double CAEqualBComparsion::compute()
{
    return BTI::isNearlyEqualDouble(input(0), input(1), kTolerance) ? 1.0 : 0.0;
}

void CExpressionReference::resolve()
{
    constexpr const char* key = "ReferencedExpression";
    m_name = readText(key);
    // A missing attribute is reported already.
    if (getAttributes().count(key) != 0) m_referenced = resolveReference(m_name);
    appendInput(m_referenced);
}

double CFloatingToDigitalConversion::compute()
{
    return ringCount(input(0), input(1));
}

double CFloatingToABSignalConversion::compute()
{
    return std::fmod(ringCount(input(0), input(1)), 4.0);
}

}  // namespace PFE
