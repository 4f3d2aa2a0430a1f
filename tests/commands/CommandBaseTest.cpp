// The command base: execution on the session's thread, terminate before the execute event,
// time-outs, completion through the callback's notifier, and the trace lines.
#include "CommandTesting.h"

#include <algorithm>
#include <thread>

#include "commands/CMDI/CAsyncRunner.h"
#include "commands/CMDI/CCmdComposite.h"
#include "commands/CMDI/CCmdSimple.h"
#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/TContextCmd.h"

using namespace command_testing;

namespace {

// Waits "Laps" time-outs of "TimeoutMs" one after the other, then succeeds; or succeeds at
// once after starting its time-out when "Early" is set.
class CCmdTSTLaps : public CMDI::TCmd<CCmdTSTLaps> {
    QEL_COMMAND(CCmdTSTLaps);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", timeoutMs);
        SERI::stream(c, "Laps", laps);
    }
    void execute() override
    {
        // The count is loaded afresh on each execute, so one object can run several times;
        // executions and timeouts are not reset and add up over the runs.
        left = laps;
        ++executions;
        startTimeout(timeoutMs);
        // The time-out is already asked for when the run ends here; it must then not reach
        // onTimeout(), which two of the tests below check.
        if (early) notifySuccessful();
    }
    void onTimeout() override
    {
        ++timeouts;
        // With two laps the first time-out takes left from 2 to 1 and waits again, the second
        // takes it to 0 and succeeds. A count of 0 or less succeeds on the first time-out too.
        if (--left > 0) {
            startTimeout(timeoutMs);
        } else {
            notifySuccessful();
        }
    }

    std::int32_t timeoutMs = 10;
    std::int32_t laps = 1;
    bool early = false;
    std::int32_t left = 0;
    // Atomic because the command counts on its session's thread while the test body reads from its
    // own.
    std::atomic<int> executions{0};
    std::atomic<int> timeouts{0};
};

// A command with a nested object and a text, for the trace form.
class CCmdTSTShape : public CMDI::TCmd<CCmdTSTShape> {
    QEL_COMMAND(CCmdTSTShape);

    // The shape owns the nested command: one assigned to the pointer must come from new, and the
    // pointer may stay null.
    ~CCmdTSTShape() override { delete nested; }
    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Text", text);
        SERI::stream(c, "Nested", nested, CMDI::ICmdFactory::getInstance());
        SERI::stream(c, "Ratio", ratio);
    }
    bool traceAttributes() const override { return showNested; }
    void execute() override { notifySuccessful(); }

    std::string text = "say \"hi\"";
    CMDI::ICmd* nested = nullptr;
    float ratio = 0.5f;
    bool showNested = true;
};

class ITickCB {
public:
    virtual ~ITickCB() = default;
    virtual void onTick(std::int32_t tick) = 0;
};

class TickContext : public CMDI::TCallbackContext<ITickCB> {
public:
    // Whether a command was told.
    bool tell(std::int32_t tick)
    {
        ITickCB* callback = getCallback();
        if (callback != nullptr) callback->onTick(tick);
        // True tells that a listener was there, not that the tick was the one it waits for.
        return callback != nullptr;
    }
};

// Listens to the session's TickContext until it is told "Tick" (at most "TimeoutMs" when set).
class CCmdTSTWaitTick : public CMDI::TCmd<CCmdTSTWaitTick, CMDI::TContextCmd<TickContext, ITickCB>> {
    QEL_COMMAND(CCmdTSTWaitTick);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Tick", tick);
        SERI::stream(c, "TimeoutMs", timeoutMs);
    }
    void execute() override
    {
        // listen() makes this command the context's listener before a time-out can start. A
        // timeoutMs of 0 or less starts none, and the command then waits for its tick without
        // limit.
        listen();
        if (timeoutMs > 0) startTimeout(timeoutMs);
    }
    void onTick(std::int32_t told) override
    {
        // A tick is noted before it is judged, so the list also holds the one that ends the wait:
        // waiting for 2 and told 1 and then 2, it reads 1, 2.
        heard.push_back(told);
        if (told == tick) finish(true);
    }

    std::int32_t tick = 0;
    std::int32_t timeoutMs = 0;
    std::vector<std::int32_t> heard;
};

}  // namespace

// The test body has a thread of its own; the session is created, and the commands are stored and
// destroyed, on the script thread through onScriptThread(). Tests that start or post from another
// thread do so as their subject.
class CommandBaseTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        callback = std::make_unique<RecordingCB>(thread);
        onScriptThread([&] { session = std::make_unique<CMDI::CCmdSession>(thread, nullptr); });
    }
    void TearDown() override
    {
        // Commands go first, since they were prepared with the session and started with the
        // callback and would otherwise outlive both. The base's TearDown() comes last because this
        // step still needs the script thread.
        onScriptThread([&] {
            commands.clear();
            callback.reset();
            session.reset();
        });
        CommandTest::TearDown();
    }
    // Makes a command of type T that the fixture owns. The reference stays good until TearDown(),
    // or until a test erases the command from the list itself.
    template <class T>
    T& command()
    {
        auto* made = new T;
        onScriptThread([&] { commands.emplace_back(made); });
        return *made;
    }
    // Prepares, resets and starts in one step on the script thread, so no event of that thread
    // comes in between; called again, it gives the same command a new run.
    void start(CMDI::ICmd& command)
    {
        onScriptThread([&] {
            command.prepare(session.get());
            command.reset();
            command.start(callback.get());
        });
    }

    std::unique_ptr<RecordingCB> callback;
    std::unique_ptr<CMDI::CCmdSession> session;
    std::vector<std::unique_ptr<CMDI::ICmd>> commands;
};

TEST_F(CommandBaseTest, ACommandRunsOnTheSessionsThreadAndItsCallbackHearsOnItsOwn)
{
    auto& probe = command<CCmdTSTProbe>();
    onScriptThread([&] { probe.prepare(session.get()); });
    probe.start(callback.get());  // from the test's thread
    settle();
    ASSERT_EQ(CCmdTSTProbe::runs().size(), 1u);
    EXPECT_EQ(CCmdTSTProbe::runs()[0].threadId, thread->getOSThreadId());
    EXPECT_EQ(callback->heard(), "S");
    // One entry with this id: the callback was called once, on the script thread, although start()
    // came from the test's.
    EXPECT_EQ(callback->threadIds(), std::vector<std::uint32_t>{thread->getOSThreadId()});
    EXPECT_FALSE(probe.isRunning());
}

TEST_F(CommandBaseTest, ACommandTerminatedBeforeItsExecuteEventNeverExecutes)
{
    auto& probe = command<CCmdTSTProbe>();
    // Both starts and the terminate run within one step of the script thread, which cannot take an
    // execute event until the step ends. That is what puts terminate() ahead of the event.
    onScriptThread([&] {
        probe.prepare(session.get());
        probe.start(callback.get());
        probe.terminate();
        // Started anew before the first event is taken: only the second start runs.
        probe.start(callback.get());
    });
    settle();
    EXPECT_EQ(CCmdTSTProbe::runs().size(), 1u);
    EXPECT_EQ(callback->heard(), "S");
    onScriptThread([&] {
        probe.start(callback.get());
        probe.terminate();
    });
    settle();
    EXPECT_EQ(CCmdTSTProbe::runs().size(), 1u);
    EXPECT_EQ(callback->heard(), "S");
    // Depth back at 0 shows that a terminated start takes its own count back, though it has
    // neither executed nor reported.
    EXPECT_EQ(session->getDepth(), 0);
    // Started again, without a terminate, before its execute event is taken: it runs once.
    onScriptThread([&] {
        probe.start(callback.get());
        probe.start(callback.get());
    });
    settle();
    EXPECT_EQ(CCmdTSTProbe::runs().size(), 2u);
    EXPECT_EQ(callback->heard(), "SS");
    EXPECT_EQ(session->getDepth(), 0);
}

TEST_F(CommandBaseTest, ACommandDeletedWhileItsExecuteEventsWaitLeavesNoneOfThemBehind)
{
    // Runs are kept outside the command objects, so their number survives the delete and can be
    // compared with the one taken here.
    const std::size_t before = CCmdTSTProbe::runs().size();
    onScriptThread([&] {
        auto* probe = new CCmdTSTProbe;
        probe->prepare(session.get());
        probe->start(callback.get());
        // The second start's event waits behind the first.
        probe->start(callback.get());
        probe->terminate();
        delete probe;
    });
    settle();
    EXPECT_EQ(CCmdTSTProbe::runs().size(), before);
    EXPECT_EQ(callback->heard(), "");
    EXPECT_EQ(session->getDepth(), 0);
}

TEST_F(CommandBaseTest, TimeOutsExpireOnTheTickAndOnTimeoutMayWaitAgain)
{
    auto& laps = command<CCmdTSTLaps>();
    laps.timeoutMs = 50;
    laps.laps = 2;
    start(laps);
    settle();
    // A tick stands for 10 ms: four ticks leave a 50 ms time-out at 40, the fifth lets it expire,
    // and five more end the second lap.
    step(4);
    EXPECT_EQ(laps.timeouts.load(), 0);
    step(1);
    EXPECT_EQ(laps.timeouts.load(), 1);
    EXPECT_EQ(callback->heard(), "");
    step(5);
    EXPECT_EQ(laps.timeouts.load(), 2);
    EXPECT_EQ(callback->heard(), "S");

    // Run again with the same runner and timer.
    start(laps);
    settle();
    step(5);
    EXPECT_EQ(laps.timeouts.load(), 3);
    step(5);
    EXPECT_EQ(callback->heard(), "SS");
}

TEST_F(CommandBaseTest, ACommandThatEndsBeforeItsTimeOutHearsNoTimeOut)
{
    auto& laps = command<CCmdTSTLaps>();
    laps.early = true;
    laps.timeoutMs = 30;
    start(laps);
    step(10);
    EXPECT_EQ(callback->heard(), "S");
    EXPECT_EQ(laps.timeouts.load(), 0);
    // The runner is back in its running state: the next run takes its time-out.
    laps.early = false;
    laps.laps = 1;
    start(laps);
    step(5);
    EXPECT_EQ(laps.timeouts.load(), 1);
    EXPECT_EQ(callback->heard(), "SS");
}

TEST_F(CommandBaseTest, ATimeOutAskedForByARunThatHasEndedStartsNoTimerAndTheNextRunExecutesAtOnce)
{
    auto& laps = command<CCmdTSTLaps>();
    laps.early = true;
    laps.timeoutMs = 30;
    start(laps);
    settle();
    EXPECT_EQ(callback->heard(), "S");
    start(laps);
    settle();
    // No tick has passed between the two starts, so the second run cannot have waited for the 30
    // ms of the first.
    EXPECT_EQ(laps.executions.load(), 2);
    EXPECT_EQ(callback->heard(), "SS");
    EXPECT_EQ(laps.timeouts.load(), 0);
}

TEST_F(CommandBaseTest, ATimeOutLongerThanTheTimerCanCountRunsInLaps)
{
    auto& laps = command<CCmdTSTLaps>();
    // A lap here is the runner's, not the laps attribute, which stays 1. The loop below ticks
    // through maxLapMs, step(5) covers 50 of the remaining 100 ms, and step(6) passes the end.
    // onTimeout() is heard once, not once per lap.
    laps.timeoutMs = CMDI::ICmd::CAsyncRunner::maxLapMs + 100;
    start(laps);
    settle();
    // One tick at a time: the timers count each.
    for (int i = 0; i < CMDI::ICmd::CAsyncRunner::maxLapMs / 10; ++i) tick();
    settle();
    step(5);
    EXPECT_EQ(laps.timeouts.load(), 0);
    step(6);
    EXPECT_EQ(laps.timeouts.load(), 1);
}

TEST_F(CommandBaseTest, OutcomesPostedWhileTheNotifiersEventWaitsFollowItInOrder)
{
    onScriptThread([&] {
        callback->postSuccessful();
        callback->postFailed();
        callback->postSuccessful();
        callback->postSuccessful();
    });
    settle();
    EXPECT_EQ(callback->heard(), "SFSS");
    // Posts from another thread too.
    std::thread([&] {
        for (int i = 0; i < 100; ++i) callback->postFailed();
    }).join();
    settle();
    EXPECT_EQ(callback->heard(), "SFSS" + std::string(100, 'F'));
}

TEST_F(CommandBaseTest, OutcomesPostedFromSeveralThreadsAtOnceAreEachHeardOnce)
{
    // Two threads post successes and two post failures, 3000 apiece, so 6000 of either must
    // arrive. The order between threads is open, hence counts and not a fixed text.
    constexpr int kEach = 3000;
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i) {
        posters.emplace_back([&, i] {
            for (int n = 0; n < kEach; ++n) {
                if (i % 2 == 0) {
                    callback->postSuccessful();
                } else {
                    callback->postFailed();
                }
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    settle();
    const std::string heard = callback->heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 'S'), 2 * kEach);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 'F'), 2 * kEach);
}

TEST_F(CommandBaseTest, OutcomesPostedByTheCallbackItselfAreHeardInTheSameOrder)
{
    // Each success heard posts the next outcome from within the callback, a failure ends it.
    class Reposting : public RecordingCB {
    public:
        using RecordingCB::RecordingCB;
        void onCmdSuccessful() override
        {
            RecordingCB::onCmdSuccessful();
            // The first and the second success post another success, the third posts the failure,
            // which posts nothing: S, S, S, F.
            if (++successes < 3) {
                postSuccessful();
            } else {
                postFailed();
            }
        }
        int successes = 0;
    };
    auto reposting = std::make_unique<Reposting>(thread);
    onScriptThread([&] { reposting->postSuccessful(); });
    settle();
    EXPECT_EQ(reposting->heard(), "SSSF");
    onScriptThread([&] { reposting.reset(); });
}

TEST_F(CommandBaseTest, OutcomesPostedOnTheCallbacksThreadAndFromAnotherKeepTheirOrder)
{
    // Nothing is taken while the script thread runs this: the first outcome waits behind the
    // own event, the second behind the shared one, the third behind the second.
    onScriptThread([&] {
        callback->postSuccessful();
        // join() within the step has the failure posted before the next success, so the order SFS
        // is defined although two threads post.
        std::thread([&] { callback->postFailed(); }).join();
        callback->postSuccessful();
    });
    settle();
    EXPECT_EQ(callback->heard(), "SFS");
    onScriptThread([&] {
        std::thread([&] { callback->postFailed(); }).join();
        callback->postSuccessful();
        callback->postSuccessful();
    });
    settle();
    EXPECT_EQ(callback->heard(), "SFSFSS");
}

TEST_F(CommandBaseTest, AnOutcomeFromAnotherThreadAfterOneTheCallbackPostedIsHeardAfterIt)
{
    // Hearing the first failure (from another thread), the callback posts a success on its own
    // thread and then lets another thread post a failure, before it returns.
    class Relaying : public RecordingCB {
    public:
        using RecordingCB::RecordingCB;
        void onCmdFailed() override
        {
            RecordingCB::onCmdFailed();
            // Without this stop the failure posted below would be heard here and relayed again,
            // without end.
            if (++failures > 1) return;
            postSuccessful();
            std::thread([this] { postFailed(); }).join();
        }
        int failures = 0;
    };
    auto relaying = std::make_unique<Relaying>(thread);
    std::thread([&] { relaying->postFailed(); }).join();
    settle();
    EXPECT_EQ(relaying->heard(), "FSF");
    onScriptThread([&] { relaying.reset(); });
}

TEST_F(CommandBaseTest, TheDepthCountsStartsAndEndsFromEveryThread)
{
    auto& probe = command<CCmdTSTProbe>();
    onScriptThread([&] { probe.prepare(session.get()); });
    // Started here, ended on the script thread.
    probe.start(callback.get());
    settle();
    EXPECT_EQ(callback->heard(), "S");
    EXPECT_EQ(session->getDepth(), 0);
    // Changes from both threads add up and never fall below 0.
    onScriptThread([&] { session->changeDepth(+1); });
    // The depth goes from 1 to 0 and stays there on the second call. Had it sunk to -1, the
    // following +1 would give 0 and not 1.
    session->changeDepth(-1);
    session->changeDepth(-1);
    EXPECT_EQ(session->getDepth(), 0);
    onScriptThread([&] { session->changeDepth(+1); });
    EXPECT_EQ(session->getDepth(), 1);
    session->changeDepth(+1);
    onScriptThread([&] {
        session->changeDepth(-1);
        session->changeDepth(-1);
        session->changeDepth(-1);
    });
    EXPECT_EQ(session->getDepth(), 0);
    onScriptThread([&] { session->changeDepth(+1); });
    EXPECT_EQ(session->getDepth(), 1);
    session->changeDepth(-1);
    EXPECT_EQ(session->getDepth(), 0);
}

TEST_F(CommandBaseTest, NestedCommandsAreIndentedThreeBlanksPerLevelWithTheirStartAndEndAlike)
{
    auto& outer = command<CMDI::CCmdComposite>();
    auto* inner = new CMDI::CCmdComposite;
    inner->addCommand(new CMDI::CCmdXXXYYY(3));
    outer.addCommand(inner);
    outer.addCommand(new CMDI::CCmdXXXYYY(4));
    lines.clear();
    start(outer);
    settle();
    // The outer composite stands at level 0, the inner one at three blanks and its child at six.
    // "executing:" has one blank more after it than "successful:", so that the class names line
    // up.
    EXPECT_EQ(lines.texts("CMDI"), (std::vector<std::string>{
                                       "executing:  CCmdComposite",
                                       "   executing:  CCmdComposite",
                                       "      executing:  CCmdXXXYYY  MyArgument=3 ",
                                       "      successful: CCmdXXXYYY  MyArgument=3 ",
                                       "   successful: CCmdComposite",
                                       "   executing:  CCmdXXXYYY  MyArgument=4 ",
                                       "   successful: CCmdXXXYYY  MyArgument=4 ",
                                       "successful: CCmdComposite",
                                   }));
}

TEST_F(CommandBaseTest, TheTextFormShowsNestedObjectsOnlyWhereTheCommandAllowsIt)
{
    CCmdTSTShape shape;
    // A nested attribute without an object writes only its indentation.
    EXPECT_EQ(CMDI::ICmd::CTracer::render(shape, true), "CCmdTSTShape  Text=\"say \\\"hi\\\"\"    Ratio=5.00000000e-01 ");
    shape.nested = new CMDI::CCmdWait(20);
    EXPECT_EQ(CMDI::ICmd::CTracer::render(shape, true),
              "CCmdTSTShape  Text=\"say \\\"hi\\\"\"  Nested: CCmdWait  TimeoutMs=20   Ratio=5.00000000e-01 ");
    // The same text came out above for a null pointer: hiding the nested object leaves its
    // indentation and the Ratio after it untouched.
    EXPECT_EQ(CMDI::ICmd::CTracer::render(shape, false), "CCmdTSTShape  Text=\"say \\\"hi\\\"\"    Ratio=5.00000000e-01 ");
}

TEST_F(CommandBaseTest, AContextTellsItsLastListenerOnlyAndNoneThatFinishedWasStoppedOrIsGone)
{
    auto& first = command<CCmdTSTWaitTick>();
    auto& second = command<CCmdTSTWaitTick>();
    first.tick = 1;
    second.tick = 2;
    TickContext* context = nullptr;
    // Tells on the script thread, where the commands listen, and brings back whether there was a
    // listener.
    const auto told = [&](std::int32_t tick) {
        bool heard = false;
        onScriptThread([&] { heard = context->tell(tick); });
        return heard;
    };
    start(first);
    settle();
    start(second);
    settle();
    onScriptThread([&] { context = session->findContext<TickContext>(); });
    ASSERT_NE(context, nullptr);
    // first waits for 1, yet second took its place when it started later and hears this tick, so
    // first gets nothing and stays waiting.
    EXPECT_TRUE(told(1));
    EXPECT_TRUE(told(2));
    settle();
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(callback->heard(), "S");
    EXPECT_FALSE(told(2)) << "finished";

    start(first);
    settle();
    onScriptThread([&] { first.terminate(); });
    EXPECT_FALSE(told(1)) << "terminated";

    first.timeoutMs = 10;
    start(first);
    step(3);
    // The F comes from the time-out, whose 10 ms are passed by step(3); the terminate() before it
    // has added nothing to the outcomes.
    EXPECT_EQ(callback->heard(), "SF");
    EXPECT_FALSE(told(1)) << "timed out";

    start(second);
    settle();
    // Erasing destroys the command on the script thread while it listens; second must not be used
    // afterwards.
    onScriptThread([&] { std::erase_if(commands, [&](const auto& c) { return c.get() == &second; }); });
    EXPECT_FALSE(told(2)) << "deleted";
}
