// The registry of command classes: class name (exact, with case) to a creator of a new,
// default-constructed command. Every command class registers itself (registerClass, see
// CommandClass.h), called by the program entry before any script is read. It is also the
// factory through which the script reader creates the commands of a command list and every
// nested command attribute.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialisation/SERI/IComplexTypeFactory.h"

namespace CMDI {

class ICmd;

class ICmdFactory : public SERI::IComplexTypeFactory {
public:
    using Creator = ICmd* (*)();

    static constexpr const char* dictionaryFileName = "CmdXMLDictionary.xml";

    // Made on first use, destroyed at process exit.
    static ICmdFactory& getInstance();

    // Stores the creator under the name, replacing an earlier one.
    void registerCreator(const std::string& className, Creator creator);
    // A new command owned by the caller; null with an Error line on "CMDI" for a name without
    // creator.
    SERI::IComplexType* create(const std::string& className) override;
    ICmd* createCommand(const std::string& className);
    // The registered names in order.
    std::vector<std::string> getClassNames() const;
    // Writes "CmdXMLDictionary.xml": a composite holding one default command of every
    // registered class (as its makeExample leaves it), in name order; true when the file was
    // written.
    bool writeDictionary();

private:
    ICmdFactory() = default;

    mutable std::mutex m_lock;
    std::map<std::string, Creator> m_creators;
};

}  // namespace CMDI
