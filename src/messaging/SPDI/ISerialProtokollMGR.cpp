#include "messaging/SPDI/ISerialProtokollMGR.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace SPDI {

namespace {

std::atomic<ISerialProtokollMGR*> g_instance{nullptr};

}  // namespace

ISerialProtokollMGR::~ISerialProtokollMGR() = default;

ISerialProtokollMGR* ISerialProtokollMGR::getInstance()
{
    return g_instance.load(std::memory_order_acquire);
}

void ISerialProtokollMGR::setInstance(ISerialProtokollMGR* manager)
{
    QEL_ASSERT(manager != nullptr);
    ISerialProtokollMGR* expected = nullptr;
    const bool installed = g_instance.compare_exchange_strong(expected, manager);
    QEL_ASSERT(installed);
}

void ISerialProtokollMGR::clearInstance(ISerialProtokollMGR* manager)
{
    ISerialProtokollMGR* expected = manager;
    g_instance.compare_exchange_strong(expected, nullptr);
}

}  // namespace SPDI
