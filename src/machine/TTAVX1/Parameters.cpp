/*
 * Reads parameter records as optional numbers, whole numbers or flags. The value is converted only
 * after a null check and a scalar check, and a failed check gives an empty optional, so callers
 * have a single result to test.
 */
#include "machine/TTAVX1/Parameters.h"

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"

namespace TTAVX1 {

namespace {

std::optional<double> scalarOf(const PARI::CVariant* value)
{
    if (value == nullptr || !value->isScalar()) return std::nullopt;
    return value->getDouble();
}

}  // namespace

std::optional<double> numberOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return std::nullopt;
    return scalarOf(parameter->getValue(PARI::CParameter::Temp, true));
}

std::optional<double> defaultNumberOf(const PARI::CParameter* parameter)
{
    if (parameter == nullptr) return std::nullopt;
    // No fall-back here: a record without a DEFAULT value gives none, even when its other layers
    // are filled.
    return scalarOf(parameter->getValue(PARI::CParameter::Default, false));
}

std::optional<double> lastNumber(std::int32_t id)
{
    return numberOf(PARI::CMsgPARParameterChanged::getLastParameter(id).get());
}

std::optional<std::int32_t> lastLong(std::int32_t id)
{
    // The smart pointer stays in a local because value points into the record and is still used
    // after this line.
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isScalar()) return std::nullopt;
    return value->getLong();
}

std::optional<bool> lastBool(std::int32_t id)
{
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(id);
    const PARI::CVariant* value = last.isNull() ? nullptr : last->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr || !value->isScalar()) return std::nullopt;
    return value->getBool();
}

}  // namespace TTAVX1
