// The process-wide class factory: a registry from type name (exact, case-sensitive) to a
// creator function, filled at start-up and only read afterwards.
//
//     static SERI::CRegistrar registrar("CKpLine", &SERI::createComplexType<CKpLine>);
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "serialisation/SERI/IComplexTypeFactory.h"

namespace SERI {

class CGlobalFactory : public IComplexTypeFactory {
public:
    // Returns a new default-constructed object owned by the caller.
    using CreatorFunction = IComplexType* (*)();

    // Built on first use, destroyed at program exit.
    static CGlobalFactory& getInstance();

    // A name registered twice is a failed check.
    void registerCreator(const std::string& typeName, CreatorFunction creator);
    // The new object, or none with an Error line naming the type.
    IComplexType* create(const std::string& typeName) override;
    // The registered creator, or none; nothing is created.
    CreatorFunction getCreator(const std::string& typeName) const;

private:
    CGlobalFactory() = default;

    std::map<std::string, CreatorFunction> m_registry;
};

// A start-up object that registers one creator with the global factory; no creator is a
// failed check.
class CRegistrar {
public:
    CRegistrar(const char* typeName, CGlobalFactory::CreatorFunction creator);
};

// The creator function of a default-constructible class.
template <class T>
IComplexType* createComplexType()
{
    return new T();
}

// Registers the creator of each class under its kClassName, once in the process (later calls
// do nothing): the body of a package's registration function.
template <class... Classes>
void registerClassesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CGlobalFactory& factory = CGlobalFactory::getInstance();
        (factory.registerCreator(Classes::kClassName, &createComplexType<Classes>), ...);
    });
}

}  // namespace SERI
