// What an idle second costs in wake-ups: the message timers of a machine that stands (pollers
// that expire together, a watched thread's sign of life, a thread with nothing running) on the
// stepped 10 ms tick. Each thread is woken at most once per tick at which one of its timers
// expires, and the tick itself calls back only at those ticks.
#include <sched.h>

#include <fstream>
#include <map>
#include <string>

#include "MessagingTesting.h"
#include "platform/RunnableWait.h"

using namespace messaging_testing;

namespace {

// A timer that only counts its ticks, without a lock, so that the test's reading never makes
// the thread wait.
class CountingTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    void receive(const MSGI::CMsgTimer&) override { m_ticks.fetch_add(1, std::memory_order_release); }
    int ticks() const { return m_ticks.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_ticks{0};
};

// The times the kernel has let the thread sleep until something woke it.
long wakeUpsOf(std::uint32_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// Keeps the calling thread on one processor until it goes: a thread woken there runs at once,
// before its waker goes on, as it often does on a busy host.
class OneProcessor {
public:
    OneProcessor()
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof m_before, &m_before); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_before;
};

struct Thread {
    Worker worker;
    std::vector<std::pair<CountingTimer*, int>> timers;  // with the period in ticks
    std::unique_ptr<OneProcessor> pinned;
    // The wake-ups a second of ticks may cost it at most: its ticks with a timer that expires.
    int dueTicks = 0;
    long wakeUpsBefore = 0;
};

class IdleWakeUpsTest : public MessagingTest {};

}  // namespace

TEST_F(IdleWakeUpsTest, EachThreadWakesOncePerTickThatHasSomethingDueForIt)
{
    // Period in milliseconds of each thread's timers, all started in one tick.
    const std::map<std::string, std::vector<int>> machine = {
        {"Pollers", {20, 20, 20}},  // three inputs polled together: one wake-up per poll
        {"Pressure", {20, 50}},     // a control loop and the watchdog's sign of life
        {"Watched", {50}},          // nothing but the sign of life
        {"Quiet", {}},              // no timer runs
    };
    constexpr int kSecond = 100;
    std::map<std::string, Thread> threads;
    for (const auto& [name, periods] : machine) {
        Thread& thread = threads.emplace(name, Thread{worker(name), {}, nullptr, 0, 0}).first->second;
        for (const int period : periods) thread.timers.emplace_back(&makeOn<CountingTimer>(thread.worker), period / 10);
        for (int tick = 1; tick <= kSecond; ++tick) {
            bool due = false;
            for (const auto& [timer, ticks] : thread.timers) due = due || tick % ticks == 0;
            thread.dueTicks += due ? 1 : 0;
        }
    }
    MSGI::IMsgChannel::startMessaging();
    step();  // the first tick of messaging: from it on the tick follows the timers
    for (auto& [name, thread] : threads) {
        thread.worker.run([&] {
            thread.pinned = std::make_unique<OneProcessor>();
            for (const auto& [timer, ticks] : thread.timers) timer->startPeriodic(static_cast<std::uint32_t>(ticks * 10));
        });
        thread.wakeUpsBefore = wakeUpsOf(thread.worker.id());
    }
    const OneProcessor ticking;
    const std::size_t callbacksBefore = ticks.callbacks();

    for (int tick = 1; tick <= kSecond; ++tick) {
        step();
        // Each thread has served its ticks and sleeps again before the next one comes.
        for (auto& [name, thread] : threads) {
            const host::RunnableWait state(thread.worker.id());
            ASSERT_TRUE(testing_support::eventually([&] {
                for (const auto& [timer, ticks] : thread.timers) {
                    if (timer->ticks() != tick / ticks) return false;
                }
                return !state.read().runnable;
            })) << name << " at tick " << tick;
        }
    }

    for (auto& [name, thread] : threads) {
        EXPECT_LE(wakeUpsOf(thread.worker.id()) - thread.wakeUpsBefore, thread.dueTicks) << name;
    }
    EXPECT_EQ(threads.at("Quiet").dueTicks, 0);
    // The ticks with something due: every second one, and every fifth.
    EXPECT_LE(ticks.callbacks() - callbacksBefore, 60u);
    for (auto& [name, thread] : threads) {
        thread.worker.run([&] {
            for (const auto& [timer, ticks] : thread.timers) timer->stop();
            thread.pinned.reset();
        });
    }
}
