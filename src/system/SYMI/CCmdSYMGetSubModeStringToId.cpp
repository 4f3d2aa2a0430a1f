/*
 * Turns a sub-mode name from the command's attributes into its number and hands it back as the
 * value for the target variable.
 */
#include "system/SYMI/CCmdSYMGetSubModeStringToId.h"

#include "framework/TCSI/TraceLevels.h"
#include "serialisation/SERI/Serialize.h"
#include "system/SYMI/RunModes.h"

namespace SYMI {

void CCmdSYMGetSubModeStringToId::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SubMode", m_subMode);
    SERI::stream(context, "Id", m_variable);
}

bool CCmdSYMGetSubModeStringToId::readValue(double& value)
{
    const std::int32_t id = getSubModeId(m_subMode, false);
    // Assigned before the check, so that a failed lookup hands its negative number back too.
    value = id;
    if (id >= 0) return true;
    trace("SubMode: " + m_subMode + " is not valid SubMode!", TCSI::Level::Error);
    return false;
}

}  // namespace SYMI
