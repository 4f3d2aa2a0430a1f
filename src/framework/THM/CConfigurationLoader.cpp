/*
 * Streams the thread configuration map through a serialisation context and makes the items that
 * the stream asks for by type name.
 */
#include "framework/THM/CConfigurationLoader.h"

#include "framework/TCSI/Assertion.h"
#include "framework/THM/CConfigurationItem.h"
#include "framework/THM/TraceChannel.h"
#include "framework/UTIL/StringUtil.h"
#include "serialisation/SERI/Serialize.h"

namespace THM {

CConfigurationLoader::CConfigurationLoader(Map* configuration) : m_configuration(configuration)
{
    // Only the pointer is kept, so the map must outlive the loader.
    QEL_ASSERT(configuration != nullptr);
}

void CConfigurationLoader::serialize(SERI::ISerContext& context)
{
    // The loader passes itself as the factory, which leads back to create.
    SERI::stream(context, "SubsystemConfiguration", *m_configuration, *this);
}

SERI::IComplexType* CConfigurationLoader::create(const std::string& type)
{
    if (type == CConfigurationItem::typeName) return new CConfigurationItem;
    // The file comes from outside: a wrong type loses that entry, not the process.
    QEL_TRACE(THM::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "ThreadOwnerConfiguration: type '", UTIL::printable(type), "' is not ", CConfigurationItem::typeName);
    // The type name goes through printable above because it is text from the file.
    return nullptr;
}

}  // namespace THM
