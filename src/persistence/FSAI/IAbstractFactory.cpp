/*
 * Holds the installed file-access factory in a static slot, from setInstance until deleteInstance,
 * and offers two helpers that work on the text of a path alone.
 */
#include "persistence/FSAI/IAbstractFactory.h"

#include "framework/UTIL/CInstanceSlot.h"

namespace FSAI {

namespace {

constinit UTIL::CInstanceSlot<IAbstractFactory> s_instance;

}  // namespace

IAbstractFactory::~IAbstractFactory() = default;

IAbstractFactory* IAbstractFactory::getInstance()
{
    return s_instance.get();
}

void IAbstractFactory::setInstance(IAbstractFactory* factory)
{
    s_instance.set(factory);
}

void IAbstractFactory::deleteInstance()
{
    delete s_instance.take();
}

std::string IAbstractFactory::toForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    return result;
}

std::int32_t IAbstractFactory::modeFor(const std::string& path)
{
    // Either separator counts: "a/b" and "a\b" give 1, "b" gives 0.
    return path.find_first_of("/\\") == std::string::npos ? 0 : 1;
}

}  // namespace FSAI
