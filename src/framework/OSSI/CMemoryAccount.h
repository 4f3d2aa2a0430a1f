// The running total of the bytes the global allocator has handed out, the excess above the
// first 12,000,000 bytes, and the memory-watch hook called while the excess is above
// 46,000,000. One process-wide account serves the global allocator; tests drive their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace OSSI {

class CMemoryAccount {
public:
    using MemoryWatchHook = void (*)(std::uint32_t limit, std::uint32_t excess);

    static constexpr std::uint32_t kUntrackedBytes = 12'000'000;
    static constexpr std::uint32_t kWatchExcess = 46'000'000;
    static constexpr std::uint32_t kMemoryLimit = 50'176'000;

    constexpr CMemoryAccount() noexcept = default;
    CMemoryAccount(const CMemoryAccount&) = delete;
    CMemoryAccount& operator=(const CMemoryAccount&) = delete;

    // Adds a block of the requested size; calls the hook while the excess is above the mark.
    void onAllocate(std::size_t size) noexcept;
    void onRelease(std::size_t size) noexcept;

    std::uint32_t getTotal() const noexcept { return m_total.load(std::memory_order_relaxed); }
    // The total above 12,000,000 bytes, 0 at or below it.
    std::uint32_t getExcess() const noexcept { return excessOf(getTotal()); }

    void setMemoryWatchHook(MemoryWatchHook hook) noexcept
    {
        m_hook.store(hook, std::memory_order_release);
    }

    // The account of the global operator new and delete.
    static CMemoryAccount& global() noexcept;

private:
    static constexpr std::uint32_t excessOf(std::uint32_t total) noexcept
    {
        return total > kUntrackedBytes ? total - kUntrackedBytes : 0;
    }

    std::atomic<std::uint32_t> m_total{0};
    std::atomic<MemoryWatchHook> m_hook{nullptr};
};

}  // namespace OSSI
