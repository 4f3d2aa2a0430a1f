#include "framework/THM/CConfigurationItem.h"

#include "serialisation/SERI/Serialize.h"

namespace THM {

CConfigurationItem::CConfigurationItem(std::uint32_t priority, std::uint32_t stackSize,
                                       std::uint32_t eventQueueSize)
    : m_eventQueueSize(eventQueueSize), m_fromFile(false), m_priority(priority), m_stackSize(stackSize)
{
}

void CConfigurationItem::serialize(SERI::ISerContext& context)
{
    // The stored flag never takes effect: an item is not shareable before or after.
    m_shareable = false;
    SERI::stream(context, "Priority", m_priority);
    SERI::stream(context, "Shareable", m_shareable);
    SERI::stream(context, "StackSize", m_stackSize);
    SERI::stream(context, "EventQueueSize", m_eventQueueSize);
    m_shareable = false;
}

std::int32_t CConfigurationItem::toOSPriority(std::uint32_t priority)
{
    if (priority <= 10) return 2;
    if (priority <= 20) return 1;
    if (priority <= 26) return 0;
    if (priority <= 28) return -1;
    if (priority <= 30) return -2;
    return -15;
}

}  // namespace THM
