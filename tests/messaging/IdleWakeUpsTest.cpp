// What an idle second costs in wake-ups: the message timers of a machine that stands (pollers
// that expire together, a watched thread's sign of life, a thread with nothing running) on the
// stepped 10 ms tick. Each thread is woken at most once per tick at which one of its timers
// expires, and the tick itself calls back only at those ticks. On the steady clock the threads
// wake by themselves for their timers, and the tick's thread sleeps.
#include <sched.h>

#include <filesystem>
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

// The same on the tick of the steady clock.
class OwnWakeUpsTest : public MessagingTest {
protected:
    bool steppedTime() const override { return false; }
};

// The thread of the tick that follows the steady clock.
std::uint32_t tickThread()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const auto id = static_cast<std::uint32_t>(std::stoul(task.path().filename().string()));
        if (testing_support::threadNameOf(id) == "tick") return id;
    }
    return 0;
}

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
        // Counted once it sleeps again: on a loaded host it may go to sleep after the run has
        // returned, a sleep that no tick caused.
        const host::RunnableWait state(thread.worker.id());
        ASSERT_TRUE(testing_support::eventually([&] { return !state.read().runnable; })) << name;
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

TEST_F(OwnWakeUpsTest, EachThreadWakesByItselfForItsTimersWhileTheTickSleeps)
{
    Worker pollers = worker("Pollers");
    Worker watched = worker("Watched");
    std::vector<CountingTimer*> polls;
    for (int i = 0; i < 3; ++i) polls.push_back(&makeOn<CountingTimer>(pollers));
    auto& sign = makeOn<CountingTimer>(watched);
    const std::uint32_t tick = tickThread();
    ASSERT_NE(tick, 0u);
    MSGI::IMsgChannel::startMessaging();
    // The first tick of messaging starts the count.
    ASSERT_TRUE(testing_support::eventually([] { return MSGI::CTimerCBMgr::instance().getTickCount() > 0; }));
    pollers.run([&] {
        for (CountingTimer* poll : polls) poll->startPeriodic(20);
    });
    watched.run([&] { sign.startPeriodic(50); });
    ASSERT_TRUE(testing_support::eventually([&] { return polls[0]->ticks() >= 2 && sign.ticks() >= 1; }));
    const long tickBefore = wakeUpsOf(tick);
    const long pollersBefore = wakeUpsOf(pollers.id());
    const long watchedBefore = wakeUpsOf(watched.id());
    const int pollsBefore = polls[0]->ticks();
    const int signsBefore = sign.ticks();

    // Half a second or so.
    ASSERT_TRUE(testing_support::eventually([&] { return polls[0]->ticks() >= pollsBefore + 25; }));
    const long tickWakeUps = wakeUpsOf(tick) - tickBefore;
    const long pollersWakeUps = wakeUpsOf(pollers.id()) - pollersBefore;
    const long watchedWakeUps = wakeUpsOf(watched.id()) - watchedBefore;
    const int pollsSeen = polls[0]->ticks() - pollsBefore;
    const int signsSeen = sign.ticks() - signsBefore;
    pollers.run([&] {
        for (CountingTimer* poll : polls) poll->stop();
    });
    watched.run([&] { sign.stop(); });

    // Every poll came, each time to all three; a thread may also sleep for a lock now and then.
    for (CountingTimer* poll : polls) EXPECT_GE(poll->ticks(), pollsBefore + pollsSeen);
    EXPECT_LE(pollersWakeUps, pollsSeen + pollsSeen / 5 + 2);
    EXPECT_GE(signsSeen, 1);
    EXPECT_LE(watchedWakeUps, signsSeen + signsSeen / 5 + 2);
    // Without these timers the tick has nothing to do.
    EXPECT_LE(tickWakeUps, 3) << "against " << pollsSeen << " polls";
}

// A thread that woke for its timers hands the ticks to its objects at once: an object whose
// handler destroys another whose timer expired with it, before that one's turn, leaves it out.
TEST_F(OwnWakeUpsTest, AnObjectDestroyedByAnEarlierHandlerOfTheSameWakeUpGetsNoTick)
{
    Worker worker = this->worker("Worker");
    // Whichever of the two gets its tick first destroys the other and is the one left.
    struct Rival : CountingTimer {
        Rival(std::atomic<int>& ticks, Rival*& left) : ticks(ticks), left(left) {}
        void receive(const MSGI::CMsgTimer& tick) override
        {
            CountingTimer::receive(tick);
            ++ticks;
            if (other == nullptr) return;
            delete other;
            other = nullptr;
            left = this;
        }
        std::atomic<int>& ticks;
        Rival*& left;
        Rival* other = nullptr;
    };
    std::atomic<int> ticks{0};
    Rival* left = nullptr;
    MSGI::IMsgChannel::startMessaging();
    ASSERT_TRUE(testing_support::eventually([] { return MSGI::CTimerCBMgr::instance().getTickCount() > 0; }));
    worker.run([&] {
        auto* a = new Rival(ticks, left);
        auto* b = new Rival(ticks, left);
        a->other = b;
        b->other = a;
        a->startOnce(30);
        b->startOnce(30);
    });
    ASSERT_TRUE(testing_support::eventually([&] { return ticks.load() >= 1; }));
    worker.flush();
    EXPECT_EQ(ticks.load(), 1);
    worker.run([&] { delete left; });
}
