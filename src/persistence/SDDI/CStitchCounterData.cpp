/*
 * Maps value numbers 1 to 9 onto array slots 0 to 8, so value 9 lies in slot 8, asserting the
 * range first.
 */
#include "persistence/SDDI/CStitchCounterData.h"

#include "framework/TCSI/Assertion.h"

namespace SDDI {

std::int32_t CStitchCounterData::getValue(int index) const
{
    QEL_ASSERT(index >= 1 && index <= kValueCount);
    return m_values[static_cast<std::size_t>(index - 1)];
}

void CStitchCounterData::setValue(int index, std::int32_t value)
{
    QEL_ASSERT(index >= 1 && index <= kValueCount);
    m_values[static_cast<std::size_t>(index - 1)] = value;
}

}  // namespace SDDI
