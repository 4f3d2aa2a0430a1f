/*
 * Keeps a table of container kinds and uses it to open archives and their members. Registration
 * stores a creator and a releaser under a lower-cased extension, and lookups derive the same key
 * from a path with kindOf. The lock covers only the two maps: callbacks are fetched under it and
 * called after it is released, so a callback may use the registry itself without deadlock.
 */
#include "serialisation/SERI/IFileContainer.h"

#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"

namespace SERI {

IFileContainer::~IFileContainer() = default;

IFileContainer::CFactory& IFileContainer::CFactory::getInstance()
{
    static CFactory instance;
    return instance;
}

IFileContainer::CFactory::~CFactory() = default;

std::string IFileContainer::CFactory::kindOf(const std::string& archivePath)
{
    // The last dot alone counts: "Data.v2.ZIP" gives "zip", and a path ending in a dot gives an
    // empty key.
    const std::size_t dot = archivePath.rfind('.');
    std::string kind = dot == std::string::npos ? archivePath : archivePath.substr(dot + 1);
    UTIL::toLower(kind);
    return kind;
}

void IFileContainer::CFactory::registerContainerType(const std::string& extension, Creator creator,
                                                     Releaser releaser)
{
    std::string kind = extension;
    UTIL::toLower(kind);
    std::lock_guard<std::mutex> guard(m_lock);
    // Must precede the assignments, which would themselves make the count 1.
    QEL_ASSERT(m_creators.count(kind) == 0);
    m_creators[kind] = creator;
    m_releasers[kind] = releaser;
}

void IFileContainer::CFactory::releaseContainer(const std::string& archivePath)
{
    std::map<std::string, Releaser> releasers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (archivePath.empty()) {
            releasers = m_releasers;
        } else if (auto it = m_releasers.find(kindOf(archivePath)); it != m_releasers.end()) {
            releasers.insert(*it);
        }
    }
    for (const auto& [kind, releaser] : releasers) {
        if (releaser != nullptr) releaser(archivePath);
    }
}

MMU::CRcPtr<IFileContainer> IFileContainer::CFactory::getContainer(const std::string& archivePath)
{
    Creator creator = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (auto it = m_creators.find(kindOf(archivePath)); it != m_creators.end()) creator = it->second;
    }
    if (creator == nullptr) return {};
    MMU::CRcPtr<IFileContainer> container = creator(archivePath);
    // A container that cannot load its directory is dropped here, so callers get either an open
    // container or an empty pointer.
    if (!container.isNull() && !container->isOpen()) return {};
    return container;
}

MMU::CRcPtr<FSAI::IReader> IFileContainer::CFactory::openEntry(const std::string& archivePath)
{
    const std::size_t bar = archivePath.find('|');
    // The second test refuses an empty member name: in "a.zip|" the bar is at 5 and the size is 6.
    if (bar == std::string::npos || bar + 1 >= archivePath.size()) return {};
    std::string member;
    // With "a.zip|dir|b.xml" the member becomes "dirb.xml".
    for (char c : archivePath.substr(bar + 1)) {
        if (c != '|') member += c;
    }
    if (member.empty()) return {};
    MMU::CRcPtr<IFileContainer> container = getContainer(archivePath.substr(0, bar));
    if (container.isNull()) return {};
    return container->openEntry(member);
}

}  // namespace SERI
