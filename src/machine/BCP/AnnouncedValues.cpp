/*
 * Looks up the parameter last announced for an id and takes its TEMP value, with absent and empty
 * values both turned into null.
 */
#include "machine/BCP/AnnouncedValues.h"

#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace BCP {

const PARI::CVariant* valueOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter)
{
    if (parameter.isNull()) return nullptr;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    return value != nullptr && !value->isEmpty() ? value : nullptr;
}

// The parameter member is declared first, so it is set before valueOf reads it.
CAnnouncedValue::CAnnouncedValue(std::int32_t id)
    : parameter(PARI::CMsgPARParameterChanged::getLastParameter(id)), value(valueOf(parameter))
{
}

bool announcedBool(std::int32_t id)
{
    const CAnnouncedValue announced(id);
    return announced.value != nullptr && announced.value->isScalar() && announced.value->getBool();
}

}  // namespace BCP
