#include "persistence/FSAI/IAbstractFactory.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace FSAI {

namespace {

std::atomic<IAbstractFactory*> s_instance{nullptr};

}  // namespace

IAbstractFactory::~IAbstractFactory() = default;

IAbstractFactory* IAbstractFactory::getInstance()
{
    return s_instance.load(std::memory_order_acquire);
}

void IAbstractFactory::setInstance(IAbstractFactory* factory)
{
    QEL_ASSERT(factory != nullptr);
    IAbstractFactory* expected = nullptr;
    const bool installed = s_instance.compare_exchange_strong(expected, factory, std::memory_order_acq_rel);
    QEL_ASSERT(installed);
}

void IAbstractFactory::deleteInstance()
{
    delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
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
    return path.find_first_of("/\\") == std::string::npos ? 0 : 1;
}

}  // namespace FSAI
