#include "framework/OSSI/CMemoryAccount.h"

namespace OSSI {

namespace {
// Constant-initialised, so operator new can use it before any dynamic initialisation.
constinit CMemoryAccount s_globalAccount;
}

CMemoryAccount& CMemoryAccount::global() noexcept
{
    return s_globalAccount;
}

// The total is a 32-bit figure and wraps like one.
void CMemoryAccount::onAllocate(std::size_t size) noexcept
{
    const auto n = static_cast<std::uint32_t>(size);
    const std::uint32_t total = m_total.fetch_add(n, std::memory_order_relaxed) + n;
    const std::uint32_t excess = excessOf(total);
    if (excess > kWatchExcess) {
        if (MemoryWatchHook hook = m_hook.load(std::memory_order_acquire)) {
            hook(kMemoryLimit, excess);
        }
    }
}

void CMemoryAccount::onRelease(std::size_t size) noexcept
{
    m_total.fetch_sub(static_cast<std::uint32_t>(size), std::memory_order_relaxed);
}

}  // namespace OSSI
