/*
 * Maps class names to creator functions and builds messages through them. The pooled and the
 * unpooled factory share one table, so a class registers once for both; they differ only in the
 * flag they hand to the creator. The table's lock covers registration and lookup.
 */
#include "messaging/MSGI/IMsgFactory.h"

#include <map>
#include <mutex>

#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/TraceChannel.h"

namespace MSGI {

namespace {

struct Registry {
    mutable std::mutex mutex;
    std::map<std::string, IMsgFactory::Creator> creators;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

IMsgFactory& IMsgFactory::getInstance()
{
    static IMsgFactory factory(true);
    return factory;
}

IMsgFactory::IMsgFactoryNotPooled& IMsgFactory::IMsgFactoryNotPooled::getInstance()
{
    static IMsgFactoryNotPooled factory;
    return factory;
}

void IMsgFactory::registerCreator(const std::string& className, Creator creator)
{
    QEL_ASSERT(creator != nullptr);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // An existing entry stays as it is: repeating the same pair passes, another creator fails the
    // check below.
    const auto [entry, added] = r.creators.emplace(className, creator);
    QEL_ASSERT(added || entry->second == creator);
}

IMsgFactory::Creator IMsgFactory::findCreator(const std::string& className) const
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.creators.find(className);
    return found == r.creators.end() ? nullptr : found->second;
}

IMessage* IMsgFactory::create(const std::string& className)
{
    // The table's lock is already released here, so a creator may itself use the factory.
    if (Creator creator = findCreator(className)) return creator(m_pooled);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
              "MSGI::IMsgFactory: no class creator registered for class: ", className);
    return nullptr;
}

}  // namespace MSGI
