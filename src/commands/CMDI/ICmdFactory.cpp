/*
 * Turns class names into new commands through a map of creator functions. Registration, lookup and
 * listing hold the one mutex just for their access to the map. A creator runs after the mutex is
 * released, so it may use the registry itself.
 */
#include "commands/CMDI/ICmdFactory.h"

#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/TraceChannel.h"
#include "serialisation/SERI/CTextFileFormat.h"
#include "serialisation/SERI/CTextFileOutput.h"

namespace CMDI {

ICmdFactory& ICmdFactory::getInstance()
{
    static ICmdFactory instance;
    return instance;
}

void ICmdFactory::registerCreator(const std::string& className, Creator creator)
{
    std::lock_guard guard(m_lock);
    m_creators[className] = creator;
}

SERI::IComplexType* ICmdFactory::create(const std::string& className)
{
    return createCommand(className);
}

ICmd* ICmdFactory::createCommand(const std::string& className)
{
    // Stays null both for an unknown name and for a name registered with a null creator, so both
    // end in the same Error line and null result.
    Creator creator = nullptr;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_creators.find(className);
        if (found != m_creators.end()) creator = found->second;
    }
    if (creator == nullptr) {
        QEL_TRACE(CMDI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CMDI::ICmdFactory: no class creator registered for class: ", className);
        return nullptr;
    }
    return creator();
}

std::vector<std::string> ICmdFactory::getClassNames() const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    for (const auto& [name, creator] : m_creators) names.push_back(name);
    return names;
}

bool ICmdFactory::writeDictionary()
{
    CCmdComposite dictionary;
    // The loop walks a copy of the names, so the mutex, which is not recursive, is free when
    // createCommand locks it for each name.
    for (const std::string& name : getClassNames()) {
        if (ICmd* command = createCommand(name)) {
            command->makeExample();
            dictionary.addCommand(command);
        }
    }
    SERI::CTextFileOutput out(dictionaryFileName, SERI::kFormatByPath);
    if (out.isOK()) out.streamComplexType(dictionary);
    return out.getState() == SERI::IStreamer::kStateGood;
}

}  // namespace CMDI
