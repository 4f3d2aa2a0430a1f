/*
 * Looks up the parameter last delivered for an id and converts its effective value by the
 * variant's type; each step that finds nothing usable ends in an empty optional, which the long
 * form passes on.
 */
#include "parameters/PARI/LastParameterNumber.h"

#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace PARI {

std::optional<double> lastParameterNumber(std::int32_t id)
{
    const MMU::CRcPtrConst<CParameter> last = CMsgPARParameterChanged::getLastParameter(id);
    if (last.isNull()) return std::nullopt;
    const CVariant* v = last->getValue(CParameter::Temp, true);
    if (v == nullptr) return std::nullopt;
    switch (v->getType()) {
    case CVariant::Bool: return v->getBool() ? 1.0 : 0.0;
    case CVariant::Long: return v->getLong();
    case CVariant::Float: return v->getFloat();
    default: return std::nullopt;
    }
}

std::optional<std::int32_t> lastParameterLong(std::int32_t id)
{
    const std::optional<double> number = lastParameterNumber(id);
    if (!number) return std::nullopt;
    // A 32-bit long is exact in a double, so the detour through lastParameterNumber loses nothing.
    return CVariant::truncateToLong(*number);
}

}  // namespace PARI
