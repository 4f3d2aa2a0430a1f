/*
 * Works out the length of a two-part position afresh at each read from the last announced
 * parameters, so no result is stored and an announcement only has to notify the observers.
 */
#include "ui/UICSrc/CUICSrcModelDistance.h"

#include <cmath>

#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

namespace UICSrc {

namespace {

// The caller owns the holder, which keeps the parameter referenced; the returned pointer must not
// be used after the holder is gone. Null stands for a missing parameter, a missing value or a type
// that is not a single number.
const PARI::CVariant* valueOf(std::int32_t id, MMU::CRcPtrConst<PARI::CParameter>& holder)
{
    holder = PARI::CMsgPARParameterChanged::getLastParameter(id);
    if (holder.isNull()) return nullptr;
    const PARI::CVariant* value = holder->getValue(PARI::CParameter::Temp, true);
    if (value == nullptr) return nullptr;
    switch (value->getType()) {
    case PARI::CVariant::Bool:
    case PARI::CVariant::Long:
    case PARI::CVariant::Float:
        return value;
    default:
        return nullptr;
    }
}

}  // namespace

CUICSrcModelDistance::CUICSrcModelDistance(std::int32_t xId, std::int32_t yId) : m_xId(xId), m_yId(yId)
{
    subscribe(m_xId, true);
    subscribe(m_yId, true);
}

float CUICSrcModelDistance::getValue()
{
    MMU::CRcPtrConst<PARI::CParameter> xHolder;
    MMU::CRcPtrConst<PARI::CParameter> yHolder;
    const PARI::CVariant* x = valueOf(m_xId, xHolder);
    const PARI::CVariant* y = valueOf(m_yId, yHolder);
    if (x == nullptr || y == nullptr) return 0.0f;
    const float fx = x->getFloat();
    const float fy = y->getFloat();
    // For x = 3 and y = -4 this gives sqrt(9 + 16) = 5.
    return std::sqrt(fx * fx + fy * fy);
}

void CUICSrcModelDistance::receive(const PARI::CMsgPARParameterChanged&)
{
    notifyAll();
}

}  // namespace UICSrc
