// The upper-shaft security on recording clock outputs and settable inputs, on the stepped
// tick: the start sequence and the retriggering of the monoflop, the published state, the
// timeouts of its states, the main-motor input, a fatal error and the end of the polling.
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "../UMS/UmsTesting.h"
#include "framework/THM/CThreadMgr.h"
#include "framework/THMI/IWorkingThread.h"
#include "machine/USSKZ2/CUpperShaftSecurity.h"
#include "machine/USSKZ2/CTriggerMonoFlop.h"
#include "machine/USSKZ2/CUpperShaftSecurityMGR.h"
#include "machine/USSKZ2/TraceChannel.h"

using namespace ums_testing;

namespace {

class UpperShaftSecurityTest : public UmsTest {
protected:
    void TearDown() override
    {
        releaseWatchedThread();
        if (m_security != nullptr) {
            if (!m_prepared) prepareTerminate();
            onUss([this] { m_security->doTerminate(); });
            delete m_security;
        }
        UmsTest::TearDown();
    }
    void registerPoints() override
    {
        registerPoint("doScFlipflopClock", static_cast<IOPI::IDigitalOutput*>(&flipflop));
        registerPoint("doScMonoflopClock", static_cast<IOPI::IDigitalOutput*>(&monoflop));
        registerPoint("diScActivationFootControl", &footControl);
        registerPoint("diScActivationKey", &key);
        registerPoint("diScActivationMainMotor", &mainMotor);
    }
    void addManagers() override
    {
        UmsTest::addManagers();
        // The shipped object with the security's own time-out of 2000 ms (3000 ships).
        std::string text = shipped("USS_CUpperShaftSecurity1.xml");
        const std::string timeOut = "<TimeOutUSS>3000 </TimeOutUSS>";
        ASSERT_NE(text.find(timeOut), std::string::npos);
        text.replace(text.find(timeOut), timeOut.size(), "<TimeOutUSS>2000 </TimeOutUSS>");
        testing_support::writeFile(root / "USS_CUpperShaftSecurity1.xml", text);
    }

    // The manager on its own thread, through the steps up to initialise; the states it
    // publishes recorded on "TST".
    void start()
    {
        states = &makeOn<Recorder<USSI::CMsgUSSState>>(tst, [this](const USSI::CMsgUSSState& m) {
            return std::to_string(nowMs()) + (m.getActive() ? " active" : " inactive");
        });
        m_setter = &makeOn<USSI::CMsgUSSSet::CMsgUSSSetSender>(tst);
        // A request repeating the last one is not sent: the last one of an earlier test goes.
        tst.run([this] { m_setter->send(false); });
        m_security = new USSKZ2::CUpperShaftSecurityMGR;
        m_security->registerWithThreadMgr();
        m_thread = &make<thread_manager_testing::OnThread>(m_security->getThread());
        testing_support::StepOutcome outcome;
        onUss([&] {
            m_security->doCreateSubSystem();
            ASSERT_TRUE(m_security->doResolveRelations());
            ASSERT_TRUE(m_security->doReadConfiguration());
            m_security->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome)));
        });
        onUss([] {});
        tst.flush();
        // The threads whose signs of life the monoflop's watchdog checks.
        for (THMI::IWorkingThread* watched : THM::CThreadMgr::instance().getWorkingThreads(0)) {
            m_watched.push_back(&make<thread_manager_testing::OnThread>(watched->getThread()));
        }
        tick(20ms);
        ASSERT_EQ(outcome.done, 1);
        ASSERT_EQ(outcome.failed, 0);
    }
    // The system's prepare-terminate step; whether its token was confirmed.
    bool prepareTerminate()
    {
        m_prepared = true;
        testing_support::StepOutcome outcome;
        onUss([&] { m_security->doPrepareTerminate(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&outcome))); });
        tick(40ms);
        return outcome.done == 1 && outcome.failed == 0;
    }
    void onUss(std::function<void()> action) { ASSERT_TRUE(m_thread->run(std::move(action))); }
    // Keeps one of the threads the watchdog checks (not the security's own) busy until
    // released, so that it shows no sign of life meanwhile.
    void holdWatchedThread()
    {
        for (thread_manager_testing::OnThread* watched : m_watched) {
            if (watched->getThread() != m_thread->getThread()) m_held = watched;
        }
        ASSERT_NE(m_held, nullptr);
        m_holder = std::thread([this] {
            m_held->run([this] {
                std::unique_lock lock(m_holdMutex);
                m_holding = true;
                m_holdEnded.notify_all();
                m_holdEnded.wait(lock, [this] { return m_released; });
            });
        });
        // The thread is held from here on, however late the holder got to it.
        std::unique_lock lock(m_holdMutex);
        ASSERT_TRUE(m_holdEnded.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding; }));
    }
    void releaseWatchedThread()
    {
        if (!m_holder.joinable()) return;
        {
            std::lock_guard lock(m_holdMutex);
            m_released = true;
        }
        m_holdEnded.notify_all();
        m_holder.join();
        m_held = nullptr;
    }
    // Moves the stepped time on, 10 ms at a time, letting the security, "TST" (whose state
    // recorder stamps what it gets) and the threads the watchdog checks take each tick.
    void tick(std::chrono::milliseconds by)
    {
        for (auto ms = 0ms; ms < by; ms += 10ms) {
            step(1);
            onUss([] {});
            for (thread_manager_testing::OnThread* watched : m_watched) {
                if (watched != m_held) {
                    ASSERT_TRUE(watched->run([] {}));
                }
            }
            tst.flush();
        }
    }
    void set(bool activate)
    {
        tst.run([&] { m_setter->send(activate); });
        onUss([] {});
    }
    std::vector<std::string> statesNow()
    {
        tst.flush();
        return states->take();
    }
    bool isIn(USSKZ2::CUpperShaftSecurity::State state)
    {
        bool in = false;
        onUss([&] { in = m_security->getSecurity()->isIn(state); });
        return in;
    }
    // The clock pulses written, "<ms> mf|ff", each checked to be 10 highs and one low.
    std::vector<std::string> pulses()
    {
        std::vector<std::string> seen;
        int highs = 0;
        for (const std::string& entry : log.take()) {
            const std::size_t space = entry.find(' ');
            const std::string what = entry.substr(space + 1);
            if (what.back() == '1') {
                ++highs;
                continue;
            }
            if (highs != 0) {
                EXPECT_EQ(highs, 10) << entry;
                seen.push_back(entry.substr(0, space) + " " + what.substr(0, 2));
            }
            highs = 0;
        }
        return seen;
    }
    // The times of the monoflop pulses; the largest gap between two of them.
    static std::int64_t largestGap(const std::vector<std::string>& seen)
    {
        std::int64_t largest = 0;
        std::int64_t last = -1;
        for (const std::string& p : seen) {
            const std::int64_t at = std::stoll(p);
            if (last >= 0) largest = std::max(largest, at - last);
            last = at;
        }
        return largest;
    }
    WriteLog log;
    RecordingOutput flipflop{"ff", log, clock()};
    RecordingOutput monoflop{"mf", log, clock()};
    SettableInput footControl{0};
    SettableInput key{0};
    SettableInput mainMotor{1};
    Recorder<USSI::CMsgUSSState>* states = nullptr;
    USSKZ2::CUpperShaftSecurityMGR* m_security = nullptr;

private:
    thread_manager_testing::OnThread* m_thread = nullptr;
    USSI::CMsgUSSSet::CMsgUSSSetSender* m_setter = nullptr;
    bool m_prepared = false;
    std::vector<thread_manager_testing::OnThread*> m_watched;
    thread_manager_testing::OnThread* m_held = nullptr;
    std::thread m_holder;
    std::mutex m_holdMutex;
    std::condition_variable m_holdEnded;
    bool m_holding = false;
    bool m_released = false;
};

using USS = USSKZ2::CUpperShaftSecurity;

}  // namespace

TEST_F(UpperShaftSecurityTest, AtStartBothClocksAreLowAndTheSecurityReportsItselfInactiveOnce)
{
    start();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"0 mf 0", "0 ff 0"}));
    EXPECT_EQ(statesNow(), std::vector<std::string>{"0 inactive"});
    EXPECT_TRUE(isIn(USS::kInaktiv));
}

TEST_F(UpperShaftSecurityTest, ASenseStartsTheMonoflopAndTheSecurityIsActive80MsLater)
{
    start();
    log.take();
    statesNow();
    const std::int64_t sensed = nowMs();
    footControl.value = 1;
    tick(40ms);
    // The sequence, from the poll that saw the sense: monoflop pulse, one tick, flip-flop
    // pulse, one tick, monoflop pulse.
    const std::vector<std::string> start = pulses();
    ASSERT_EQ(start.size(), 3u);
    const std::int64_t first = std::stoll(start[0]);
    EXPECT_LE(first - sensed, 20);
    EXPECT_EQ(start, (std::vector<std::string>{std::to_string(first) + " mf", std::to_string(first + 10) + " ff",
                                               std::to_string(first + 20) + " mf"}));
    tick(std::chrono::milliseconds(first + 80 - nowMs()));
    EXPECT_EQ(statesNow(), std::vector<std::string>{std::to_string(first + 80) + " active"});
    EXPECT_TRUE(isIn(USS::kActivate));

    // Held by a move for 10 s: a monoflop pulse every 20 ms and nothing else.
    set(true);
    tick(10000ms);
    std::vector<std::string> held = pulses();
    held.insert(held.begin(), start.back());
    EXPECT_EQ(largestGap(held), 20);
    EXPECT_EQ(held.size(), static_cast<std::size_t>((nowMs() - (first + 20)) / 20 + 1));
    for (const std::string& p : held) EXPECT_EQ(p.substr(p.size() - 2), "mf");
    EXPECT_TRUE(statesNow().empty());
    EXPECT_TRUE(isIn(USS::kHold));
}

TEST_F(UpperShaftSecurityTest, EachStateEndsAfterItsTimeUnlessASenseOrAHoldComesFirst)
{
    start();
    footControl.value = 1;
    tick(120ms);
    statesNow();
    // Activate lasts 2000 ms; a new sense (the key, the foot control let go first) restarts it.
    footControl.value = 0;
    tick(1000ms);
    key.value = 1;
    tick(1900ms);
    EXPECT_TRUE(statesNow().empty());
    EXPECT_TRUE(isIn(USS::kActivate));
    tick(200ms);
    EXPECT_EQ(statesNow().size(), 1u);
    EXPECT_TRUE(isIn(USS::kInaktiv));
    pulses();
    tick(100ms);
    EXPECT_TRUE(pulses().empty());

    // After a hold the security waits 500 ms for a new hold or sense.
    key.value = 0;
    tick(20ms);
    key.value = 1;
    tick(120ms);
    EXPECT_TRUE(isIn(USS::kActivate));
    set(true);
    EXPECT_TRUE(isIn(USS::kHold));
    tick(3000ms);
    EXPECT_TRUE(isIn(USS::kHold));
    set(false);
    tick(490ms);
    EXPECT_TRUE(isIn(USS::kWaitRetrigger));
    set(true);
    EXPECT_TRUE(isIn(USS::kHold));
    set(false);
    tick(490ms);
    statesNow();
    tick(20ms);
    EXPECT_EQ(statesNow().size(), 1u);
    EXPECT_TRUE(isIn(USS::kInaktiv));
    // A hold while inactive does nothing.
    set(true);
    EXPECT_TRUE(isIn(USS::kInaktiv));
}

TEST_F(UpperShaftSecurityTest, TheMainMotorInputGuardsTheStartAndEndsTheTriggerWhenItDrops)
{
    start();
    statesNow();
    // Low at the end of the wait: the trigger stops without a state.
    mainMotor.value = 0;
    footControl.value = 1;
    tick(120ms);
    EXPECT_TRUE(statesNow().empty());
    EXPECT_TRUE(isIn(USS::kInaktiv));
    pulses();
    tick(60ms);
    EXPECT_TRUE(pulses().empty());

    // Dropping while held: inactive at once and no pulse after one period.
    mainMotor.value = 1;
    footControl.value = 0;
    tick(20ms);
    footControl.value = 1;
    tick(120ms);
    set(true);
    statesNow();
    mainMotor.value = 0;
    tick(20ms);
    EXPECT_EQ(statesNow().size(), 1u);
    EXPECT_TRUE(isIn(USS::kInaktiv));
    pulses();
    tick(40ms);
    EXPECT_TRUE(pulses().empty());
}

TEST_F(UpperShaftSecurityTest, AFatalErrorEndsTheTriggerForGood)
{
    start();
    footControl.value = 1;
    tick(120ms);
    set(true);
    statesNow();
    onUss([this] { m_security->onFatalError(); });
    EXPECT_EQ(statesNow().size(), 1u);
    EXPECT_TRUE(isIn(USS::kThreadFailed));
    EXPECT_EQ(linesOf("USS", "SW Failure - No Retrigger possible").size(), 1u);
    pulses();
    footControl.value = 0;
    tick(20ms);
    footControl.value = 1;
    set(true);
    tick(500ms);
    EXPECT_TRUE(pulses().empty());
    EXPECT_TRUE(statesNow().empty());
    EXPECT_TRUE(isIn(USS::kThreadFailed));
}

// A sense while the security waits for a new hold activates it again, for its whole time.
TEST_F(UpperShaftSecurityTest, ASenseWhileWaitingForARetriggerActivatesAgain)
{
    start();
    footControl.value = 1;
    tick(120ms);
    set(true);
    set(false);
    ASSERT_TRUE(isIn(USS::kWaitRetrigger));
    statesNow();
    key.value = 1;
    tick(40ms);
    EXPECT_TRUE(isIn(USS::kActivate));
    tick(1000ms);
    EXPECT_TRUE(isIn(USS::kActivate));
    EXPECT_TRUE(statesNow().empty());
}

class UpperShaftSecurityEarlyFatalErrorTest : public UpperShaftSecurityTest, public testing::WithParamInterface<bool> {};

// A fatal error while inactive, or while a sense waits for the main-motor input, ends the
// security for good too, with the trigger stopped.
TEST_P(UpperShaftSecurityEarlyFatalErrorTest, AFatalErrorBeforeTheSecurityIsActiveEndsItForGood)
{
    const bool sensed = GetParam();
    start();
    if (sensed) {
        footControl.value = 1;
        tick(40ms);
        ASSERT_TRUE(isIn(USS::kWaitCTL));
    }
    statesNow();
    onUss([this] { m_security->onFatalError(); });
    EXPECT_TRUE(isIn(USS::kThreadFailed));
    pulses();
    tick(100ms);
    footControl.value = 0;
    tick(20ms);
    footControl.value = 1;
    tick(200ms);
    EXPECT_TRUE(pulses().empty());
    EXPECT_TRUE(statesNow().empty());
    EXPECT_TRUE(isIn(USS::kThreadFailed));
}

INSTANTIATE_TEST_SUITE_P(Sensed, UpperShaftSecurityEarlyFatalErrorTest, testing::Bool());

TEST_F(UpperShaftSecurityTest, PrepareTerminateEndsThePollingAndTheTriggerBeforeTheSecurityGoes)
{
    start();
    footControl.value = 1;
    tick(120ms);
    EXPECT_TRUE(prepareTerminate());
    pulses();
    footControl.value = 0;
    tick(100ms);
    EXPECT_TRUE(pulses().empty());
    EXPECT_TRUE(linesOf("USS", "Input FootControlActive low").empty());
}

TEST_F(UpperShaftSecurityTest, AThreadThatMissesItsDeadlineStopsTheMonoflopForGood)
{
    start();
    exceptions();
    footControl.value = 1;
    tick(120ms);
    set(true);
    ASSERT_TRUE(isIn(USS::kHold));
    pulses();
    holdWatchedThread();
    // The watchdog checks one thread each period: the held one's turn comes within a round.
    tick(1000ms);
    releaseWatchedThread();
    const std::vector<std::string> before = pulses();
    EXPECT_LT(before.size(), std::size_t(1000 / 20)) << "the pulses stopped";
    tick(500ms);
    EXPECT_TRUE(pulses().empty());
    onUss([this] { EXPECT_TRUE(m_security->getSecurity()->getMonoFlop()->isIn(USS::CTriggerMonoFlop::kIdle)); });
    ASSERT_TRUE(exceptions().waitFor(1));
    EXPECT_EQ(exceptionTexts(), std::vector<std::string>{std::to_string(EXMI::Kind::ThreadWatchdogDeadlineMissed) +
                                                         " A Process has missed its deadline!"});
    EXPECT_FALSE(linesOf("TWD", "The thread '").empty());
}

namespace {

// The monoflop on its own, driven by its start and stop, with a period of 30 ms configured.
class TriggerMonoFlopTest : public UpperShaftSecurityTest {
protected:
    void addManagers() override
    {
        UpperShaftSecurityTest::addManagers();
        std::string text = testing_support::readFile(root / "USS_CUpperShaftSecurity1.xml");
        const std::string period = "<TimeOutMonoFlopMs>20 </TimeOutMonoFlopMs>";
        ASSERT_NE(text.find(period), std::string::npos);
        text.replace(text.find(period), period.size(), "<TimeOutMonoFlopMs>30 </TimeOutMonoFlopMs>");
        testing_support::writeFile(root / "USS_CUpperShaftSecurity1.xml", text);
    }
    USS::CTriggerMonoFlop& monoFlop() { return *m_security->getSecurity()->getMonoFlop(); }
    bool monoFlopIn(USS::CTriggerMonoFlop::State state)
    {
        bool in = false;
        onUss([&] { in = monoFlop().isIn(state); });
        return in;
    }
};

TEST_F(TriggerMonoFlopTest, TheStartSequenceIsFollowedByAMonoflopPulseEveryConfiguredPeriod)
{
    start();
    pulses();
    const std::int64_t started = nowMs();
    onUss([this] { monoFlop().startTrigger(); });
    tick(400ms);
    const std::vector<std::string> seen = pulses();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{std::to_string(started) + " mf", std::to_string(started + 10) + " ff",
                                        std::to_string(started + 20) + " mf"}));
    const std::vector<std::string> retriggers(seen.begin() + 2, seen.end());
    EXPECT_EQ(largestGap(retriggers), 30);
    EXPECT_EQ(retriggers.size(), static_cast<std::size_t>((nowMs() - (started + 20)) / 30 + 1));
    for (const std::string& p : retriggers) EXPECT_EQ(p.substr(p.size() - 2), "mf");
    onUss([this] { monoFlop().stopTrigger(); });
    EXPECT_TRUE(monoFlopIn(USS::CTriggerMonoFlop::kIdle));
}

TEST_F(TriggerMonoFlopTest, AStopDuringTheStartSequenceIsDroppedAndAStopWhileRetriggeringEndsThePulses)
{
    start();
    pulses();
    onUss([this] {
        monoFlop().startTrigger();
        monoFlop().stopTrigger();
    });
    EXPECT_TRUE(monoFlopIn(USS::CTriggerMonoFlop::kWaitFFStart1));
    tick(100ms);
    EXPECT_TRUE(monoFlopIn(USS::CTriggerMonoFlop::kTriggerMF));
    EXPECT_GE(pulses().size(), 5u);
    onUss([this] { monoFlop().stopTrigger(); });
    EXPECT_TRUE(monoFlopIn(USS::CTriggerMonoFlop::kIdle));
    tick(100ms);
    EXPECT_TRUE(pulses().empty());
}

}  // namespace

namespace {

// A thread that was late while nobody watched does not stop the next start: the start marks
// every watched thread alive.
TEST_F(TriggerMonoFlopTest, AThreadLateWhileTheTriggerWasIdleDoesNotStopTheNextStart)
{
    start();
    holdWatchedThread();
    tick(300ms);
    releaseWatchedThread();
    tick(100ms);
    pulses();
    onUss([this] { monoFlop().startTrigger(); });
    tick(1000ms);
    EXPECT_TRUE(monoFlopIn(USS::CTriggerMonoFlop::kTriggerMF));
    EXPECT_GE(pulses().size(), std::size_t(1000 / 30 - 2)) << "the pulses go on";
    onUss([this] { monoFlop().stopTrigger(); });
}

}  // namespace
