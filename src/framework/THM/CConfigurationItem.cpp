/*
 * Holds one thread's settings and maps the configured priority to an OS priority.
 */
#include "framework/THM/CConfigurationItem.h"

namespace THM {

CConfigurationItem::CConfigurationItem(std::uint32_t priority, std::uint32_t stackSize,
                                       std::uint32_t eventQueueSize, EOrigin origin)
    : m_eventQueueSize(eventQueueSize), m_fromFile(origin == kFromFile), m_priority(priority), m_stackSize(stackSize)
{
}

std::int32_t CConfigurationItem::toOSPriority(std::uint32_t priority)
{
    // Each test covers what the earlier ones left: 20 gives 1, 21 gives 0, and 31 or more gives
    // -15.
    if (priority <= 10) return 2;
    if (priority <= 20) return 1;
    if (priority <= 26) return 0;
    if (priority <= 28) return -1;
    if (priority <= 30) return -2;
    return -15;
}

}  // namespace THM
