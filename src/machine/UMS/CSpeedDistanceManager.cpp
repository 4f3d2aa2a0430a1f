/*
 * Looks up the speed limit with the distance as the table index, so entries must stay ordered by
 * position.
 */
#include "machine/UMS/CSpeedDistanceManager.h"

#include "serialisation/SERI/Serialize.h"

namespace UMS {

std::int32_t CSpeedDistanceManager::getMaxSpeed(std::uint32_t distance) const
{
    if (distance >= m_maxSpeed.size()) return kNoLimit;
    const std::uint32_t speed = m_maxSpeed[distance];
    // Compared before the cast because an entry such as 3000000000 does not fit std::int32_t.
    return speed > static_cast<std::uint32_t>(kNoLimit) ? kNoLimit : static_cast<std::int32_t>(speed);
}

void CSpeedDistanceManager::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "MaxSpeed", m_maxSpeed);
}

}  // namespace UMS
