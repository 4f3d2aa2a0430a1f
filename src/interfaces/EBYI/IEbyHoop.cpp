/*
 * Holds the one shared hoop in an atomic pointer that starts null, so getInstance gives null
 * before setInstance and after deleteInstance.
 */
#include "interfaces/EBYI/IEbyHoop.h"

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace EBYI {

namespace {
constinit std::atomic<IEbyHoop*> s_instance{nullptr};
}

IEbyHoop::~IEbyHoop() = default;

void IEbyHoop::setInstance(IEbyHoop* hoop)
{
    if (hoop == nullptr) TCSI::assertionFailed("iebyhoop", __LINE__);
    IEbyHoop* none = nullptr;
    // Stores only over null, so a second hoop does not replace the first.
    const bool stored = s_instance.compare_exchange_strong(none, hoop);
    if (!stored) TCSI::assertionFailed("iebyhoop", __LINE__);
}

IEbyHoop* IEbyHoop::getInstance() { return s_instance.load(std::memory_order_acquire); }

void IEbyHoop::deleteInstance() { delete s_instance.exchange(nullptr); }

}  // namespace EBYI
