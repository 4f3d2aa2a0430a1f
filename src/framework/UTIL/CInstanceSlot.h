// The slot of a process-wide object installed once at start-up: installing null or into
// a filled slot is a failed check; readers on any thread see the object or null. A slot
// is constant-initialised, so it is usable from any start-up code.
#pragma once

#include <atomic>

#include "framework/TCSI/Assertion.h"

namespace UTIL {

template <class T>
class CInstanceSlot {
public:
    constexpr CInstanceSlot() = default;
    CInstanceSlot(const CInstanceSlot&) = delete;
    CInstanceSlot& operator=(const CInstanceSlot&) = delete;

    T* get() const { return m_instance.load(std::memory_order_acquire); }

    void set(T* instance)
    {
        QEL_ASSERT(instance != nullptr);
        T* none = nullptr;
        const bool installed = m_instance.compare_exchange_strong(none, instance, std::memory_order_acq_rel);
        QEL_ASSERT(installed);
    }

    // Empties the slot and hands its object to the caller.
    T* take() { return m_instance.exchange(nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<T*> m_instance{nullptr};
};

}  // namespace UTIL
