/*
 * Swaps the value a slot holds while keeping the reference counts balanced, and traces pool
 * exhaustion once per run of failures.
 */
#include "parameters/PARI/ValueHandles.h"

#include <atomic>

#include "parameters/PARI/TraceChannel.h"

namespace PARI::handles {

namespace {

std::atomic<bool> s_exhaustionReported{false};

}  // namespace

bool store(std::uint16_t& slot, CVariant* value)
{
    if (value == nullptr) {
        release(slot);
        return true;
    }
    const std::uint16_t handle = CVariant::toHandle(value);
    if (handle == CVariant::kNoHandle) {
        if (!s_exhaustionReported.exchange(true)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                      "CParameter: CVariant pool exhausted, value not stored");
        }
        return false;
    }
    s_exhaustionReported.store(false, std::memory_order_relaxed);
    // Taken before the old value is released: if the slot already holds this value, releasing
    // first could drop its last reference.
    value->addRef();
    release(slot);
    slot = handle;
    return true;
}

}  // namespace PARI::handles
