// The thread watchdog on worker threads of the thread manager and the stepped 10 ms tick:
// which threads get parasites, the round of checkNext, the parasites' timer messages on their
// threads, late threads, and stopping.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "framework/THMI/IWorkingThread.h"
#include "framework/TWD/CThreadParasite.h"
#include "framework/TWD/CThreadWatchDog.h"
#include "framework/TWD/TraceChannel.h"
#include "messaging/MSGI/CTimerCBMgr.h"
#include "platform/RunnableWait.h"
#include "messaging/MessagingTesting.h"
#include "support/TraceLineCollector.h"
#include "system/SYMI/IManagerCB.h"

using namespace messaging_testing;
using TWD::CThreadParasite;
using TWD::CThreadWatchDog;

namespace {

// Counts the steps its tokens report done.
class StepCounter : public SYMI::IManagerCB {
public:
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    SYMI::CConfirmationTokenPtr token() { return SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(this)); }

    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// A worker that a test can hold in an event handler, so that it serves nothing meanwhile.
struct Watched {
    Worker worker;
    framework_testing::Recorder* gate;

    // Held once it sleeps in the handler: a thread that a loaded host keeps from running on its
    // way there has a wait the kernel counts only when it runs again, which would excuse it later.
    void block()
    {
        gate->block();
        ASSERT_TRUE(gate->send(new framework_testing::evCounted()));
        ASSERT_TRUE(gate->waitUntilBlocked());
        const host::RunnableWait state(worker.id());
        ASSERT_TRUE(testing_support::eventually([&] { return !state.read().runnable; }));
    }
    void release() { gate->release(); }
};

class CThreadWatchDogTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        TCSI::setTraceController(&lines);
        // The owner's thread is above the normal priority, so it is not watched itself.
        owner = worker("Owner", 15);
    }
    void TearDown() override
    {
        if (watchDog) {
            for (Watched* w : m_watched) w->release();
            stop();
        }
        MessagingTest::TearDown();
        // The watched threads have ended: the parasites go at once.
        watchDog.reset();
    }

    Watched& watched(const std::string& name, std::uint32_t priority = 22)
    {
        Worker w = worker(name, priority);
        m_watched.push_back(new Watched{w, &make<framework_testing::Recorder>(w.thread)});
        m_owned.emplace_back(m_watched.back());
        return *m_watched.back();
    }
    void createWatchDog(std::uint32_t deadlineMs, std::uint32_t limit = 0)
    {
        owner.run([&] {
            watchDog = std::make_unique<CThreadWatchDog>(owner.thread);
            watchDog->addThreads(deadlineMs, limit, steps.token());
        });
    }
    bool checkNext()
    {
        bool alive = false;
        owner.run([&] { alive = watchDog->checkNext(); });
        return alive;
    }
    // Stops every parasite and waits until the stop step is done.
    void stop()
    {
        const int before = steps.done.load();
        owner.run([&] { watchDog->stopAll(steps.token()); });
        EXPECT_TRUE(eventually([&] { return steps.done.load() == before + 1; }));
    }
    // One tick at a time; after each, the watched threads that are not held serve what they got.
    void stepServed(int ticks, const std::vector<Watched*>& serving)
    {
        for (int i = 0; i < ticks; ++i) {
            step();
            for (Watched* w : serving) w->worker.flush();
        }
    }
    std::uint32_t now() const { return MSGI::CTimerCBMgr::instance().getTickCount(); }

    testing_support::TraceLineCollector lines;
    StepCounter steps;
    Worker owner{nullptr, nullptr};
    std::unique_ptr<CThreadWatchDog> watchDog;

private:
    std::vector<Watched*> m_watched;
    std::vector<std::unique_ptr<Watched>> m_owned;
};

}  // namespace

TEST_F(CThreadWatchDogTest, ParasitesGoOnExactlyTheWorkerThreadsAtOrBelowTheLimit)
{
    // Configured priorities 21 to 26 run at OS priority 0; 5 at +2, 15 at +1, 28 at -1.
    Watched& normal1 = watched("Normal1", 22);
    Watched& normal2 = watched("Normal2", 26);
    for (auto [name, priority] : {std::pair{"High", 5u}, std::pair{"Above", 15u}, std::pair{"Below", 28u}}) {
        watched(name, priority);
    }
    createWatchDog(100);
    EXPECT_EQ(steps.done.load(), 1);  // the token is not kept
    std::set<std::uint32_t> watchedIds;
    for (const CThreadParasite* parasite : watchDog->getParasites()) {
        watchedIds.insert(parasite->getWatchedThreadId());
        EXPECT_EQ(parasite->OMReactive::getThread(), parasite->getWatchedThread());
        EXPECT_EQ(parasite->CMsgTimerReceiver::getThread(), parasite->getWatchedThread());
        EXPECT_EQ(parasite->getDeadline(), 100u);
    }
    EXPECT_EQ(watchedIds, (std::set<std::uint32_t>{normal1.worker.id(), normal2.worker.id()}));
    EXPECT_EQ(watchDog->getParasites().size(), 2u);
}

TEST_F(CThreadWatchDogTest, TimerMessagesReachTheWatchedThreadEveryHalfDeadline)
{
    const struct {
        std::uint32_t deadlineMs;
        std::uint32_t periodTicks;
    } cases[] = {{100, 5}, {200, 10}, {30, 1}};
    Watched& w = watched("W");
    MSGI::IMsgChannel::startMessaging();
    for (const auto& c : cases) {
        createWatchDog(c.deadlineMs);
        ASSERT_EQ(watchDog->getParasites().size(), 1u);
        const CThreadParasite& parasite = *watchDog->getParasites().front();
        const std::uint32_t start = now();
        std::vector<std::uint32_t> signs;
        for (std::uint32_t tick = 0; tick < 4 * c.periodTicks; ++tick) {
            stepServed(1, {&w});
            if (parasite.getLastSignOfLife() != (signs.empty() ? start : signs.back())) {
                signs.push_back(parasite.getLastSignOfLife());
            }
        }
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 1; i <= 4; ++i) expected.push_back(start + i * c.periodTicks);
        EXPECT_EQ(signs, expected) << c.deadlineMs;
        stop();
        watchDog.reset();  // the parasite goes on its own thread
        w.worker.flush();
    }
}

TEST_F(CThreadWatchDogTest, NoTimerMessageArrivesOnAHeldThreadAndNoneAfterTheStop)
{
    Watched& held = watched("Held");
    Watched& free = watched("Free");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    const std::uint32_t start = now();
    held.block();
    stepServed(20, {&free});
    for (const CThreadParasite* parasite : watchDog->getParasites()) {
        if (parasite->getWatchedThread() == held.worker.thread) {
            EXPECT_EQ(parasite->getLastSignOfLife(), start);
        } else {
            EXPECT_EQ(parasite->getLastSignOfLife(), start + 20);
        }
    }
    held.release();
    const std::int32_t freeSlots = MSGI::CTimerCBMgr::instance().getFreeCount();
    stop();
    EXPECT_EQ(MSGI::CTimerCBMgr::instance().getFreeCount(), freeSlots + 2);
    const std::uint32_t stoppedAt = now();
    stepServed(20, {&held, &free});
    for (const CThreadParasite* parasite : watchDog->getParasites()) {
        EXPECT_TRUE(parasite->isStopped());
        EXPECT_LE(parasite->getLastSignOfLife(), stoppedAt);
    }
}

// How long the thread has run and has waited, ready to run, for a processor (the kernel's own
// figures).
struct ProcessorTimes {
    std::uint64_t ranNs = 0;
    std::uint64_t waitedNs = 0;
};
ProcessorTimes processorTimesOf(std::uint32_t thread)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    ProcessorTimes times;
    schedstat >> times.ranNs >> times.waitedNs;
    return times;
}
std::uint64_t waitedToRunNs(std::uint32_t thread)
{
    return processorTimesOf(thread).waitedNs;
}

TEST_F(CThreadWatchDogTest, CheckNextTestsOneParasiteAfterTheOtherAndALateThreadAnswersFalse)
{
    Watched& a = watched("A");
    Watched& late = watched("Late");
    Watched& c = watched("C");
    MSGI::IMsgChannel::startMessaging();
    const std::uint64_t waitedBeforeWatch = waitedToRunNs(late.worker.id());
    createWatchDog(100);
    ASSERT_EQ(watchDog->getParasites().size(), 3u);
    std::vector<bool> expected;
    for (const CThreadParasite* parasite : watchDog->getParasites()) {
        expected.push_back(parasite->getWatchedThread() != late.worker.thread);
    }

    late.block();
    stepServed(10, {&a, &c});  // 100 ms without a sign of life: still within the deadline
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(checkNext()) << i;
    // Late past the deadline and past what the held thread waited to run since its last sign
    // (on a loaded host it may have waited for a processor before it reached the handler).
    const std::uint64_t waitedTicks = (waitedToRunNs(late.worker.id()) - waitedBeforeWatch) / 10'000'000;
    stepServed(1 + static_cast<int>(waitedTicks), {&a, &c});
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i) answers.push_back(checkNext());
    EXPECT_EQ(answers, (std::vector<bool>{expected[0], expected[1], expected[2], expected[0], expected[1], expected[2]}));
    EXPECT_EQ(lines.texts("TWD"), (std::vector<std::string>(2, "The thread 'Late' has missed his deadline")));

    // Served late, the thread stays marked until markAllAlive.
    late.release();
    late.worker.flush();
    stepServed(1, {&a, &late, &c});
    owner.run([&] { EXPECT_FALSE(watchDog->checkAll()); });
    owner.run([&] {
        watchDog->markAllAlive();
        EXPECT_TRUE(watchDog->checkAll());
    });
    stepServed(30, {&a, &late, &c});
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
}

// Keeps a thread from running: it may use one processor only, where it runs only when nothing
// else there wants to, and spinners there always want to. Ending the starvation leaves it on
// that processor, which is free again.
class Starvation {
public:
    explicit Starvation(std::uint32_t thread)
    {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        EXPECT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
        int processor = 0;
        while (processor < CPU_SETSIZE - 1 && !CPU_ISSET(processor, &usable)) ++processor;
        CPU_ZERO(&m_one);
        CPU_SET(processor, &m_one);
        for (int i = 0; i < 4; ++i) {
            m_spinners.emplace_back([this] {
                EXPECT_EQ(sched_setaffinity(0, sizeof m_one, &m_one), 0);
                while (!m_end.load(std::memory_order_relaxed)) {
                }
            });
        }
        const sched_param none{};
        EXPECT_EQ(sched_setaffinity(static_cast<pid_t>(thread), sizeof m_one, &m_one), 0);
        EXPECT_EQ(sched_setscheduler(static_cast<pid_t>(thread), SCHED_IDLE, &none), 0);
    }
    ~Starvation()
    {
        m_end = true;
        for (std::thread& spinner : m_spinners) spinner.join();
    }

private:
    cpu_set_t m_one;
    std::atomic<bool> m_end{false};
    std::vector<std::thread> m_spinners;
};

// A thread that really stops serving its queue, blocked or looping in a handler, is late at its
// deadline: only the time it spent ready to run while the host ran others is not counted, and
// that is what it gets at most on a busy host.
TEST_F(CThreadWatchDogTest, AThreadThatBlocksOrLoopsIsLateAtItsDeadline)
{
    for (const bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "loops" : "blocks");
        Watched& w = watched(loops ? "Loops" : "Blocks");
        MSGI::IMsgChannel::startMessaging();
        createWatchDog(100);
        stepServed(1, {&w});
        const auto parasite = std::find_if(watchDog->getParasites().begin(), watchDog->getParasites().end(),
                                           [&](const CThreadParasite* p) { return p->getWatchedThread() == w.worker.thread; });
        ASSERT_NE(parasite, watchDog->getParasites().end());
        const std::uint32_t sign = (*parasite)->getLastSignOfLife();
        const std::uint64_t waitedBefore = waitedToRunNs(w.worker.id());
        std::atomic<bool> looping{false};
        std::atomic<bool> endLoop{false};
        std::thread loop;
        if (loops) {
            loop = std::thread([&] {
                w.worker.run([&] {
                    looping = true;
                    while (!endLoop) {
                    }
                });
            });
            ASSERT_TRUE(eventually([&] { return looping.load(); }));
            // It runs for three deadlines meanwhile, which excuses nothing.
            const std::uint64_t ranBefore = processorTimesOf(w.worker.id()).ranNs;
            ASSERT_TRUE(eventually([&] { return processorTimesOf(w.worker.id()).ranNs - ranBefore > 300'000'000; }));
        } else {
            w.block();
            // It sleeps through real time meanwhile, which excuses nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        for (bool alive = true; alive && now() - sign < 100;) {
            step();
            owner.run([&] { alive = (*parasite)->isAlive(); });
        }
        // Late once more than the deadline has passed since the last sign of life.
        const std::uint32_t lateAfter = now() - sign;
        const std::uint64_t waitedTicks = (waitedToRunNs(w.worker.id()) - waitedBefore) / 10'000'000;
        EXPECT_GE(lateAfter, 11u);
        EXPECT_LE(lateAfter, 11u + waitedTicks + 1) << waitedTicks << " ticks waited to run";
        endLoop = true;
        if (loop.joinable()) loop.join();
        w.release();
        w.worker.flush();
        stop();
        watchDog.reset();
        w.worker.flush();
    }
}

// A thread that the host keeps from running has not hung, however long that lasts: the kernel
// counts its wait for a processor only once it gets one, so while it waits, ready to run, it is
// not late. Given a processor, it serves its timer message. The ticks keep pace with real time,
// as the kernel's figures do.
TEST_F(CThreadWatchDogTest, AThreadKeptWaitingForAProcessorIsNotLate)
{
    Watched& w = watched("Starved");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    ASSERT_EQ(watchDog->getParasites().size(), 1u);
    const CThreadParasite& parasite = *watchDog->getParasites().front();
    stepServed(1, {&w});
    bool judgedWhileWaiting = false;
    {
        const Starvation starved(w.worker.id());
        // Now and then the host runs it soon all the same: then it has served its timer message,
        // and the next one is waited for.
        for (int attempt = 0; attempt < 10 && !judgedWhileWaiting; ++attempt) {
            const std::uint32_t sign = parasite.getLastSignOfLife();
            // Its next timer message comes at half the deadline; it waits past the deadline.
            while (now() - sign < 12) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                step();
            }
            bool alive = false;
            owner.run([&] { alive = parasite.isAlive(); });
            if (parasite.getLastSignOfLife() != sign) continue;
            judgedWhileWaiting = true;
            EXPECT_TRUE(alive) << "late while it waited " << now() - sign << " ticks, ready to run";
            owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
        }
    }
    ASSERT_TRUE(judgedWhileWaiting) << "the host never kept the thread waiting";
    w.worker.flush();
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
    EXPECT_EQ(now() - parasite.getLastSignOfLife(), 0u);
    EXPECT_TRUE(lines.texts("TWD").empty());
}

// Ticks that the clock's thread delivered late (the host did not run it) count against no
// watched thread, which could not be sent its timer message then; punctual time counts again.
TEST_F(CThreadWatchDogTest, TicksThatCameLateCountAgainstNoThread)
{
    Watched& a = watched("A");
    Watched& held = watched("Held");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    stepServed(1, {&a, &held});
    held.block();
    ticks.advanceLate(std::chrono::milliseconds(300));
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
    a.worker.flush();
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
    EXPECT_TRUE(lines.texts("TWD").empty());
    int punctual = 0;
    for (bool alive = true; alive && punctual <= 11; ++punctual) {
        stepServed(1, {&a});
        owner.run([&] { alive = watchDog->checkAll(); });
    }
    EXPECT_LE(punctual, 11);
    EXPECT_EQ(lines.texts("TWD"), std::vector<std::string>{"The thread 'Held' has missed his deadline"});
}

// Holds a thread's event queue under its lock, as a thread that took the lock and gets no
// processor would: a timer message posted to that thread waits, with the timer table, until
// the holder lets go.
class QueueHolder {
    // The queue of a thread, through the access its subclasses have.
    struct QueueOf : OXF::OMThread {
        static OXF::OMEventQueue& of(OXF::OMThread* thread) { return (thread->*&QueueOf::getEventQueue)(); }
    };

public:
    explicit QueueHolder(OXF::OMThread* thread)
        : m_holder([this, thread] { QueueOf::of(thread).replaceEvents(&QueueHolder::hold, this); })
    {
        while (!m_holding) std::this_thread::yield();
    }
    ~QueueHolder()
    {
        m_letGo = true;
        m_holder.join();
    }

private:
    static OXF::IOxfEvent* hold(OXF::IOxfEvent* event, void* self)
    {
        auto* holder = static_cast<QueueHolder*>(self);
        holder->m_holding = true;
        while (!holder->m_letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return event;
    }

    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_letGo{false};
    std::thread m_holder;
};

// While the tick is held up by a thread that holds what it posts into and gets no processor,
// the watched threads serve their timer messages and the watchdog answers, neither waiting for
// the timer table, and no thread is late; a thread that blocks is late at its deadline once the
// ticks go on.
TEST_F(CThreadWatchDogTest, AThreadHeldUpByAStarvedHolderOfALockIsNotLateAndABlockedOneStillIs)
{
    Watched& a = watched("A");
    Watched& held = watched("Held");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    stepServed(1, {&a, &held});
    held.block();
    ASSERT_TRUE(held.gate->send(new framework_testing::evCounted()));
    std::atomic<bool> stepped{false};
    std::thread stepping;
    // What waits is kept until the holder has let go (a future waits for its work when it goes).
    std::vector<std::future<void>> waiting;
    {
        const QueueHolder holder(held.worker.thread);
        stepping = std::thread([&] {
            step(5);  // the held thread's timer message is due within these
            stepped = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(stepped.load()) << "the tick was not held up";
        const auto answers = [&](std::function<void()> action) {
            waiting.push_back(std::async(std::launch::async, std::move(action)));
            return waiting.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        };
        EXPECT_TRUE(answers([&] { a.worker.flush(); })) << "the watched thread waits for the tick";
        bool alive = false;
        EXPECT_TRUE(answers([&] { owner.run([&] { alive = watchDog->checkAll(); }); })) << "the watchdog waits for the tick";
        EXPECT_TRUE(alive);
    }
    stepping.join();
    waiting.clear();
    a.worker.flush();
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
    EXPECT_TRUE(lines.texts("TWD").empty());
    bool alive = true;
    for (int i = 0; alive && i < 12; ++i) {
        stepServed(1, {&a});
        owner.run([&] { alive = watchDog->checkAll(); });
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(lines.texts("TWD"), std::vector<std::string>{"The thread 'Held' has missed his deadline"});
}

// Signs of life are kept only while the watchdog judges (ten deadlines after its start, a
// judgement or markAllAlive): later ones cost nothing and keep nothing. The first judgement after
// such a sign counts the thread's deadline from then; a thread that hung before it is late.
TEST_F(CThreadWatchDogTest, UnjudgedSignsOfLifeAreNotKeptAndTheNextJudgementCountsTheDeadlineFromThen)
{
    Watched& served = watched("Served");
    Watched& hung = watched("Hung");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    const auto parasiteOf = [&](Watched& w) {
        for (const CThreadParasite* parasite : watchDog->getParasites()) {
            if (parasite->getWatchedThread() == w.worker.thread) return parasite;
        }
        return static_cast<const CThreadParasite*>(nullptr);
    };
    const CThreadParasite* const servedParasite = parasiteOf(served);
    ASSERT_NE(servedParasite, nullptr);
    const std::uint32_t start = now();
    stepServed(1, {&served, &hung});
    hung.block();
    // A thousand milliseconds without a judgement, and more.
    stepServed(120, {&served});
    EXPECT_LE(servedParasite->getLastSignOfLife(), start + 100);
    EXPECT_TRUE(lines.texts("TWD").empty());

    // The thread that served is alive, and late a deadline after it stopped serving.
    served.block();
    bool servedAlive = false;
    owner.run([&] { servedAlive = parasiteOf(served)->isAlive(); });
    EXPECT_TRUE(servedAlive);
    const std::uint32_t judged = now();
    bool hungAlive = true;
    owner.run([&] { hungAlive = parasiteOf(hung)->isAlive(); });
    EXPECT_FALSE(hungAlive) << "it hung before the judging stopped";
    while (servedAlive && now() - judged <= 12) {
        step();
        owner.run([&] { servedAlive = parasiteOf(served)->isAlive(); });
    }
    EXPECT_FALSE(servedAlive);
    EXPECT_EQ(now() - judged, 11u);
}

TEST_F(CThreadWatchDogTest, NothingIsLateBeforeMessagingHasStarted)
{
    Watched& held = watched("Held");
    createWatchDog(100);
    held.block();
    step(50);
    owner.run([&] { EXPECT_TRUE(watchDog->checkAll()); });
    EXPECT_TRUE(checkNext());
}

TEST_F(CThreadWatchDogTest, WithoutParasitesOrAfterTheStopEveryCheckAnswersTrue)
{
    watched("Above", 15);
    createWatchDog(100);
    EXPECT_TRUE(watchDog->getParasites().empty());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(checkNext());
    watchDog.reset();

    Watched& held = watched("Held");
    MSGI::IMsgChannel::startMessaging();
    createWatchDog(100);
    stop();
    EXPECT_EQ(watchDog->getPosition(), watchDog->getParasites().size());
    held.block();
    step(30);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(checkNext());
    EXPECT_EQ(watchDog->getPosition(), watchDog->getParasites().size());
}

TEST_F(CThreadWatchDogTest, TheStopStepIsDoneOnlyWhenEveryParasiteHasTakenItsStop)
{
    Watched& held = watched("Held");
    Watched& free = watched("Free");
    createWatchDog(100);
    held.block();
    const int before = steps.done.load();
    owner.run([&] { watchDog->stopAll(steps.token()); });
    free.worker.flush();
    for (const CThreadParasite* parasite : watchDog->getParasites()) {
        EXPECT_EQ(parasite->isStopped(), parasite->getWatchedThread() == free.worker.thread);
    }
    EXPECT_EQ(steps.done.load(), before);
    held.release();
    EXPECT_TRUE(eventually([&] { return steps.done.load() == before + 1; }));
    for (const CThreadParasite* parasite : watchDog->getParasites()) EXPECT_TRUE(parasite->isStopped());
}

TEST_F(CThreadWatchDogTest, RemovingAThreadsParasiteKeepsTheRoundGoingAndNewThreadsAreAnnounced)
{
    watched("A");
    watched("B");
    watched("C");
    createWatchDog(100);
    stop();
    TWD::traceChannel().setLevel(TCSI::Level::Info);
    owner.run([&] {
        const std::vector<THMI::IWorkingThread*> threads = THM::CThreadMgr::instance().getWorkingThreads(0);
        ASSERT_EQ(threads.size(), 3u);
        watchDog->onNewWorkingThread(*threads[0]);
        watchDog->removeWorkingThread(*threads[1]);
        EXPECT_EQ(watchDog->getParasites().size(), 2u);
        for (const CThreadParasite* parasite : watchDog->getParasites()) {
            EXPECT_NE(parasite->getWatchedThread(), threads[1]->getThread());
        }
        EXPECT_EQ(watchDog->getPosition(), 2u);  // still at the end
    });
    TWD::traceChannel().resetLevel();
    ASSERT_FALSE(lines.texts("TWD").empty());
    EXPECT_EQ(lines.texts("TWD").front().rfind("New WorkingThread: ", 0), 0u);
}

TEST_F(CThreadWatchDogTest, FailedChecks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            CThreadWatchDog none(nullptr);
        },
        "Assertion failed!.*CThreadWatchDog.cpp");
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            owner.run([] { CThreadParasite parasite(nullptr, 100); });
        },
        "Assertion failed!.*CThreadParasite.cpp");
    watched("W");
    createWatchDog(100);
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            owner.run([&] { watchDog.reset(); });
        },
        "Assertion failed!.*CThreadWatchDog.cpp");
}
