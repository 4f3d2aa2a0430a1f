/*
 * Keeps one process-wide table of creator functions by type name and makes objects by looking a
 * name up in it. Registrars fill the same instance that create later reads. The table takes no
 * lock, so registration must be over before several threads look names up.
 */
#include "serialisation/SERI/CGlobalFactory.h"

#include "framework/TCSI/Assertion.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

CGlobalFactory& CGlobalFactory::getInstance()
{
    // A local static is built on the first call, so a registrar in another source file can use it
    // during static initialisation.
    static CGlobalFactory factory;
    return factory;
}

void CGlobalFactory::registerCreator(const std::string& typeName, CreatorFunction creator)
{
    // emplace leaves an entry that is already there alone, so the first creator of a name stays.
    const bool added = m_registry.emplace(typeName, creator).second;
    QEL_ASSERT(added);
}

IComplexType* CGlobalFactory::create(const std::string& typeName)
{
    const auto found = m_registry.find(typeName);
    if (found != m_registry.end() && found->second != nullptr) return found->second();
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "SERI::CGlobalFactory: no class creator registered for class: ", typeName);
    return nullptr;
}

CGlobalFactory::CreatorFunction CGlobalFactory::getCreator(const std::string& typeName) const
{
    const auto found = m_registry.find(typeName);
    return found == m_registry.end() ? nullptr : found->second;
}

CRegistrar::CRegistrar(const char* typeName, CGlobalFactory::CreatorFunction creator)
{
    QEL_ASSERT(typeName != nullptr);
    QEL_ASSERT(creator != nullptr);
    CGlobalFactory::getInstance().registerCreator(typeName, creator);
}

}  // namespace SERI
