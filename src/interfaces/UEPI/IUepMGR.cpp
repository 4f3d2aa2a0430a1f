/*
 * Keeps the one process-wide engine pointer, which setInstance fills, getInstance reads without a
 * lock and deleteInstance empties.
 */
#include "interfaces/UEPI/IUepMGR.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace UEPI {

namespace {
constinit std::atomic<IUepMGR*> s_instance{nullptr};
}

IUepMGR::~IUepMGR() = default;

void IUepMGR::setInstance(IUepMGR* engine)
{
    QEL_ASSERT(engine != nullptr);
    IUepMGR* none = nullptr;
    // Stores only into an empty slot, so an engine already installed stays when a second one is
    // offered.
    const bool stored = s_instance.compare_exchange_strong(none, engine);
    QEL_ASSERT(stored);
}

IUepMGR* IUepMGR::getInstance() { return s_instance.load(std::memory_order_acquire); }

void IUepMGR::deleteInstance() { delete s_instance.exchange(nullptr); }

}  // namespace UEPI
