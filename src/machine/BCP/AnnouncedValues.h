// The values of parameters as the accessory link reads them: from the parameter last announced
// for the id, its TEMP value falling back to the lower layers.
#pragma once

#include <cstdint>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CParameter.h"

namespace BCP {

// The parameter last announced for the id and its value (null when there is none).
struct CAnnouncedValue {
    explicit CAnnouncedValue(std::int32_t id);

    MMU::CRcPtrConst<PARI::CParameter> parameter;
    const PARI::CVariant* value = nullptr;
};

// The value of a parameter as carried by a message (TEMP with fall-back), or null.
const PARI::CVariant* valueOf(const MMU::CRcPtrConst<PARI::CParameter>& parameter);
// A bool, long or float value as a bool; false for none and for other types.
bool announcedBool(std::int32_t id);

}  // namespace BCP
