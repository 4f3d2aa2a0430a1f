/*
 * Keeps the process-wide manager in one atomic pointer. Installing succeeds only while the pointer
 * is null, and clearing only while it still holds the given manager.
 */
#include "messaging/SPDI/ISerialProtokollMGR.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "system/SYMI/CSubSystemInstance.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace SPDI {

namespace {

std::atomic<ISerialProtokollMGR*> g_instance{nullptr};

}  // namespace

ISerialProtokollMGR::~ISerialProtokollMGR() = default;

ISerialProtokollMGR* ISerialProtokollMGR::getInstance()
{
    // Acquire pairs with the exchange in setInstance: a thread that sees the pointer also sees the
    // manager as it was when installed.
    ISerialProtokollMGR* manager = g_instance.load(std::memory_order_acquire);
    if (auto* subsystem = dynamic_cast<SYMI::ISubSystemMGR*>(manager)) SYMI::reportRelation(subsystem);
    return manager;
}

void ISerialProtokollMGR::setInstance(ISerialProtokollMGR* manager)
{
    QEL_ASSERT(manager != nullptr);
    ISerialProtokollMGR* expected = nullptr;
    const bool installed = g_instance.compare_exchange_strong(expected, manager);
    QEL_ASSERT(installed);
    if (auto* subsystem = dynamic_cast<SYMI::ISubSystemMGR*>(manager)) SYMI::registerSubSystem(subsystem);
}

void ISerialProtokollMGR::clearInstance(ISerialProtokollMGR* manager)
{
    // A copy, because a failed exchange overwrites expected with the current pointer.
    ISerialProtokollMGR* expected = manager;
    g_instance.compare_exchange_strong(expected, nullptr);
}

void ISerialProtokollMGR::releaseProtokollPort(IProtokollPort* port)
{
    if (port == nullptr) return;
    // Must come before the delete, since unregistering still uses the port.
    unregisterProtokollCB(port);
    delete port;
}

}  // namespace SPDI
