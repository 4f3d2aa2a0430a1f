/*
 * Holds the pointer to the one manager and the default bodies of its methods: some answer null or
 * an empty name, the others fail a check unless overridden.
 */
#include "io/IOPI/IIOPointMGR.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace IOPI {

namespace {

// Initialised at compile time, so it is already null for code that runs during static
// initialisation.
constinit std::atomic<IIOPointMGR*> g_instance{nullptr};

}  // namespace

IIOPointMGR::~IIOPointMGR() = default;

IAsyncSerialInputOutput* IIOPointMGR::getAsyncSerialInputOutput(std::int32_t)
{
    return nullptr;
}

std::string IIOPointMGR::getFirstIOPointName()
{
    return std::string();
}

IIOPoint* IIOPointMGR::getIOPoint(const std::string&)
{
    QEL_ASSERT(false);
}

std::string IIOPointMGR::getNextIOPointName()
{
    return std::string();
}

ISpeedMeasuring* IIOPointMGR::getSpeedMeasuring()
{
    return nullptr;
}

void IIOPointMGR::registerIOPointEx(const std::string&, IIOPoint*, bool)
{
    QEL_ASSERT(false);
}

void IIOPointMGR::registerIOPoint(const std::string&, IIOPoint*)
{
    QEL_ASSERT(false);
}

bool IIOPointMGR::unregisterIOPoint(const std::string&)
{
    QEL_ASSERT(false);
}

void IIOPointMGR::setInstance(IIOPointMGR* manager)
{
    QEL_ASSERT(manager);
    IIOPointMGR* none = nullptr;
    // Swaps only against null, so a second manager cannot replace the first and fails the check
    // below.
    const bool installed = g_instance.compare_exchange_strong(none, manager);
    QEL_ASSERT(installed);
}

IIOPointMGR* IIOPointMGR::getInstance()
{
    return g_instance.load(std::memory_order_acquire);
}

void IIOPointMGR::clearInstance(IIOPointMGR* manager)
{
    IIOPointMGR* expected = manager;
    // Clears the pointer only if it still names this manager; destroying one that was never
    // installed changes nothing.
    g_instance.compare_exchange_strong(expected, nullptr);
}

}  // namespace IOPI
