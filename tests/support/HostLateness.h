// How late a busy host runs a thread that wants to wake every 10 ms, as the emulator's tick
// does: a probe thread sleeps period by period and counts the periods it woke too late to
// serve, which a tick-driven emulator loses the same way. Tests of speeds on real time read
// it over the interval they measure instead of guessing from the load average.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace testing_support {

class HostLateness {
public:
    HostLateness() : m_thread([this] { run(); }) {}
    ~HostLateness()
    {
        m_stop = true;
        m_thread.join();
    }
    HostLateness(const HostLateness&) = delete;
    HostLateness& operator=(const HostLateness&) = delete;

    // The share of the periods since the probe started that it could not serve on time.
    double lostShare() const
    {
        const std::uint64_t periods = m_periods.load();
        return periods == 0 ? 0.0 : static_cast<double>(m_lost.load()) / static_cast<double>(periods);
    }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        constexpr auto period = std::chrono::milliseconds(10);
        auto next = Clock::now() + period;
        while (!m_stop) {
            std::this_thread::sleep_until(next);
            const auto now = Clock::now();
            // Every whole period that passed before the wake-up is one the probe lost.
            const auto late = now - next;
            const auto lost = static_cast<std::uint64_t>(late / period);
            m_lost += lost;
            m_periods += lost + 1;
            next += period * static_cast<std::int64_t>(lost + 1);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_periods{0};
    std::atomic<std::uint64_t> m_lost{0};
    std::thread m_thread;
};

}  // namespace testing_support
