#include "app/CConfigurationLoader.h"

#include "framework/TCSI/Assertion.h"
#include "framework/THM/TraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/Serialize.h"

namespace MAIN {

void CConfigurationLoader::CItem::serialize(SERI::ISerContext& context)
{
    // The stored flag never takes effect: an item is not shareable before or after.
    m_shareable = false;
    SERI::stream(context, "Priority", m_priority);
    SERI::stream(context, "Shareable", m_shareable);
    SERI::stream(context, "StackSize", m_stackSize);
    SERI::stream(context, "EventQueueSize", m_eventQueueSize);
    m_shareable = false;
}

CConfigurationLoader::CConfigurationLoader(Map* configuration) : m_configuration(configuration)
{
    QEL_ASSERT(configuration != nullptr);
}

void CConfigurationLoader::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "SubsystemConfiguration", *m_configuration, *this);
}

SERI::IComplexType* CConfigurationLoader::create(const std::string& type)
{
    if (type == CItem::typeName) return new CItem;
    // The file comes from outside: a wrong type loses that entry, not the process.
    QEL_TRACE(THM::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "ThreadOwnerConfiguration: type '", UTIL::printable(type), "' is not ", CItem::typeName);
    return nullptr;
}

}  // namespace MAIN
