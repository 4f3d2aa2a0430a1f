/*
 * Releases the value handles a parameter's additional-data record holds when it is destroyed, and
 * translates between such a record and its 16-bit pool handle, the form in which a parameter
 * stores it.
 */
#include "parameters/PARI/CParameterAdditionalData.h"

#include "parameters/PARI/ValueHandles.h"

namespace PARI {

QEL_DEFINE_POOL(CParameterAdditionalData, CParameterAdditionalData::kPoolSize);

CParameterAdditionalData::~CParameterAdditionalData()
{
    handles::release(dynamicMax);
    handles::release(dynamicMin);
    handles::release(clamped);
}

std::uint16_t CParameterAdditionalData::toHandle(const CParameterAdditionalData* data)
{
    return getPool().indexOf(data);
}

CParameterAdditionalData* CParameterAdditionalData::fromHandle(std::uint16_t handle)
{
    return static_cast<CParameterAdditionalData*>(getPool().getBlock(handle));
}

}  // namespace PARI
