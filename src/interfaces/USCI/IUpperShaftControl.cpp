/*
 * Keeps the one run-control manager in an atomic slot that setInstance fills only while it is
 * empty.
 */
#include "interfaces/USCI/IUpperShaftControl.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace USCI {

namespace {
constinit std::atomic<IUpperShaftControlMGR*> s_manager{nullptr};
}

void IUpperShaftControlMGR::setInstance(IUpperShaftControlMGR* manager)
{
    QEL_ASSERT(manager != nullptr);
    IUpperShaftControlMGR* none = nullptr;
    const bool installed = s_manager.compare_exchange_strong(none, manager);
    QEL_ASSERT(installed);
}

IUpperShaftControlMGR* IUpperShaftControlMGR::getInstance()
{
    return s_manager.load(std::memory_order_acquire);
}

void IUpperShaftControlMGR::clearInstance(IUpperShaftControlMGR* manager)
{
    // On a mismatch the exchange changes only the local parameter, not the slot.
    s_manager.compare_exchange_strong(manager, nullptr);
}

}  // namespace USCI
