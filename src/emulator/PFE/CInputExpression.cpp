/*
 * Takes an input expression's value from outside and passes changes on.
 */
#include "emulator/PFE/CInputExpression.h"

#include "emulator/PFE/ExpressionLock.h"

namespace PFE {

void CInputExpression::resolve()
{
    m_value = readFloat("InitialValue");
    loadValue(m_value);
}

void CInputExpression::receive(const PFEI::CMsgPFESaveItemValues&)
{
    saveValue();
}

void CInputExpression::setValue(double value)
{
    OSSI::CMutexGuard guard(expressionLock());
    // Stored before propagating, because compute answers m_value.
    m_value = value;
    propagateChange();
}

}  // namespace PFE
