// The stepper command runner with scripted executors and triggers on the stepped clock: merging
// of newer targets, the supervision lines and times, clearing, failures, the position
// observable; and the composite command of a move and a script run by a real executer.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "io/UHD/CStepperCmdRunner.h"
#include "io/UHD/StepperCmdExecutors.h"
#include "io/UHD/StepperCmds.h"
#include "io/UHD/TraceChannel.h"
#include "support/FileAccessTesting.h"

using namespace command_testing;
using namespace UHD;

namespace {

// An executor whose preparations report at once (or fail), and whose motions end when the test
// says so.
class ScriptedExecutor : public IStepperCmdExecutor {
public:
    // The callback is called before prepare returns, so the runner must cope with the answer
    // arriving inside its own call. The command itself is not looked at, which lets any kind of
    // command be used with this executor.
    void prepare(IStepperCmd*, IStepperCmdExecutorCB* callback) override
    {
        ++prepares;
        if (failPrepare) {
            callback->onExecutionFailed();
        } else {
            callback->onPrepared();
        }
    }
    // Only stores the callback; the motion then lasts until endMotion. One callback is held at a
    // time, so a later execute replaces the one before.
    void execute(IStepperCmd*, IStepperCmdExecutorCB* callback) override
    {
        ++executes;
        m_callback = callback;
    }
    // The running motion ends; false when no command waits for it.
    bool endMotion()
    {
        // The callback is taken out before it is called, because the report may make the runner
        // execute its next command, which stores a new callback here. Clearing the member
        // afterwards would lose that one.
        IStepperCmdExecutorCB* callback = m_callback;
        m_callback = nullptr;
        if (callback == nullptr) return false;
        callback->onExecuted();
        return true;
    }
    bool running() const { return m_callback != nullptr; }

    bool failPrepare = false;
    int prepares = 0;
    int executes = 0;
};

// A trigger that fires when the test says so.
class ScriptedTrigger : public IStepperCmdTrigger {
public:
    // Dropping the callback makes a later fire return false, as a cancelled trigger must no longer
    // start its command.
    void cancel() override
    {
        ++cancels;
        m_pendingCallback = nullptr;
    }
    // Counted apart from cancel, so the tests can tell a command that is over from one that is
    // only being prepared again.
    void onCmdFinished(IStepperCmd*) override
    {
        ++finished;
        m_pendingCallback = nullptr;
    }
    std::int32_t getWindowTimeUs() override { return 0; }
    bool canFire() override { return false; }
    void start(IStepperCmd*, IStepperCmdTriggerCB* callback) override
    {
        ++starts;
        m_pendingCallback = callback;
    }
    // Takes the callback out first, as endMotion does, so that a start made during the call is
    // kept and one start fires at most once.
    bool fire()
    {
        IStepperCmdTriggerCB* callback = m_pendingCallback;
        m_pendingCallback = nullptr;
        if (callback == nullptr) return false;
        callback->onTriggered();
        return true;
    }

    int starts = 0;
    int cancels = 0;
    int finished = 0;
};

// A command whose calculated motion time is fixed (moves come from their pool, which takes no
// derived class).
class TimedCmd : public CStepperCmdScript {
public:
    // The name "timed" is never opened as a script, since the commands of this class run on the
    // ScriptedExecutor, which ignores the command.
    TimedCmd(IStepperCmdExecutor* executor, const std::int32_t* position, std::int32_t timeUs)
        : CStepperCmdScript(nullptr, executor, "timed", position), m_timeUs(timeUs)
    {
    }
    std::int32_t getCalculatedTimeUs() override { return m_timeUs; }

private:
    std::int32_t m_timeUs;
};

// What the owner heard: "D<position>" for done, "F" for failed.
class CmdRunnerOwner : public CStepperCmdRunner::IStepperCmdRunnerCB {
public:
    // Takes the position from the command, not from the fixture's variable, so the text shows
    // which command was done.
    void onCmdDone(IStepperCmd* command) override { add("D" + std::to_string(command->getPosition())); }
    void onCmdFailed(IStepperCmd*) override { add("F"); }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_heard.clear();
    }
    std::vector<std::string> heard()
    {
        // The reports come on the runner's thread while the test reads on its own, so the list is
        // copied under the lock and compared after it is released.
        std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    void add(const std::string& what)
    {
        std::lock_guard lock(m_mutex);
        m_heard.push_back(what);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_heard;
};

// The runner is made, fed and destroyed through onScriptThread, and the helpers settle before a
// test looks at the outcome. Code that calls addCmd directly from the test's thread dies, as one
// of the tests checks.
class StepperCmdRunnerTest : public CommandTest {
protected:
    // The base set-up comes first because the runner is built on the fixture's script thread.
    // TearDown goes the other way round: the runner first, the base last.
    void SetUp() override
    {
        CommandTest::SetUp();
        UHD::traceChannel().setLevel(TCSI::Level::Info);
        onScriptThread([this] {
            runner = std::make_unique<CStepperCmdRunner>(thread);
            runner->setRunnerCB(&owner);
        });
    }
    void TearDown() override
    {
        // Does nothing when a test has already reset the runner itself. The trace level is put
        // back afterwards so that it does not carry over into other tests.
        onScriptThread([this] { runner.reset(); });
        UHD::traceChannel().resetLevel();
        CommandTest::TearDown();
    }
    void add(IStepperCmd* command)
    {
        onScriptThread([&] { runner->addCmd(command); });
        settle();
    }
    // The strategy is left empty, since the scripted executor needs no ramp. Without a trigger the
    // move executes as soon as it is prepared; with one it waits in kPrepared until the trigger
    // fires.
    CStepperCmdMove* move(std::int32_t target, IStepperCmdTrigger* trigger = nullptr)
    {
        return new CStepperCmdMove(trigger, &executor, {}, target, &position);
    }
    // Fails the test when no motion is waiting, so each call also checks that a command had really
    // been executed.
    void endMotion()
    {
        onScriptThread([this] { EXPECT_TRUE(executor.endMotion()); });
        settle();
    }
    // Keeps the error lines only, because the channel is set to Info and other lines may be
    // written as well.
    std::vector<std::string> errors()
    {
        std::vector<std::string> texts;
        for (const auto& line : lines.lines()) {
            if (line.level == TCSI::Level::Error) texts.push_back(line.text);
        }
        return texts;
    }

    // All commands of a test point to this one variable. It is declared before the runner and so
    // outlives it.
    std::int32_t position = 0;
    ScriptedExecutor executor;
    CmdRunnerOwner owner;
    std::unique_ptr<CStepperCmdRunner> runner;
};

}  // namespace

TEST_F(StepperCmdRunnerTest, TenTargetsWhileOneMovesLeaveOnePendingMoveWithTheNewest)
{
    add(move(5));
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kExecuting));
    // The target 100 queues behind the running move to 5 and the nine later ones merge into it,
    // which leaves two commands: the one to 5 and the one to 1000. The running move keeps its own
    // target.
    for (std::int32_t target = 1; target <= 10; ++target) add(move(target * 100));
    EXPECT_EQ(runner->getCmdCount(), 2);

    endMotion();
    EXPECT_EQ(runner->getPositionObservable().get(), 5);
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kExecuting));
    endMotion();
    EXPECT_EQ(owner.heard(), (std::vector<std::string>{"D5", "D1000"}));
    EXPECT_EQ(runner->getPositionObservable().get(), 1000);
    EXPECT_EQ(runner->getPositionObservable().getName(), "Script-Pos");
    // Eleven moves were added but only two motions made, so the merged targets were never driven
    // to.
    EXPECT_EQ(executor.executes, 2);
    EXPECT_FALSE(runner->isBusy());
}

TEST_F(StepperCmdRunnerTest, ANewTargetMergesIntoAWaitingMoveWhichIsPreparedAgain)
{
    ScriptedTrigger trigger;
    add(move(10, &trigger));
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kPrepared));
    add(move(20, &trigger));
    add(move(30, &trigger));
    EXPECT_EQ(runner->getCmdCount(), 1);
    // One preparation for the first move and one for each of the two merges make three. Each merge
    // also cancels the trigger's earlier start, which makes two cancels.
    EXPECT_EQ(executor.prepares, 3);
    EXPECT_EQ(trigger.cancels, 2);
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kPrepared));

    // A move of another executor does not merge.
    ScriptedExecutor other;
    add(new CStepperCmdMove(&trigger, &other, {}, 40, &position));
    EXPECT_EQ(runner->getCmdCount(), 2);

    onScriptThread([&] { EXPECT_TRUE(trigger.fire()); });
    settle();
    endMotion();
    // Only the newest target is reported. The trigger counts one finished command, since the
    // merged moves do not finish on their own and the move to 40 is still held by the runner.
    EXPECT_EQ(owner.heard().front(), "D30");
    EXPECT_EQ(trigger.finished, 1);
    // The runner still holds the move of the other executor: it goes before that executor does.
    onScriptThread([this] { runner.reset(); });
}

TEST_F(StepperCmdRunnerTest, SupervisionWritesItsFourLinesAfterTheCalculatedTimeAndEndsTheCommandAsFailed)
{
    struct Row {
        std::int32_t calculatedUs;
        int ticks;  // of 10 ms
    };
    // The first and third rows fit the calculated time plus 200 ms: 10 ms give 210 ms or 21 ticks,
    // and 250 ms give 450 ms or 45 ticks. At 9999 µs, just one less than 10000, 320 ticks or 3.2 s
    // are expected, so the two rows pin the limit from both sides.
    for (const Row row : {Row{10000, 21}, Row{9999, 320}, Row{250000, 45}}) {
        const std::int32_t calculatedUs = row.calculatedUs;
        const int expectedTicks = row.ticks;
        // Without this the four error lines of the row before would be counted again.
        lines.clear();
        add(new TimedCmd(&executor, &position, calculatedUs));
        // This move waits behind the timed command and shows later that the queue goes on after a
        // timeout.
        add(move(8));
        int ticks = 0;
        // The second condition ends the loop when supervision never reports. It must stay above
        // the longest expected time of 320 ticks.
        while (owner.heard().size() < 1 && ticks < 400) {
            step();
            ++ticks;
        }
        EXPECT_NEAR(ticks, expectedTicks, 2) << calculatedUs;
        const std::vector<std::string> texts = errors();
        // An assertion and not an expectation, because the lines below index the four texts.
        ASSERT_EQ(texts.size(), 4u) << calculatedUs;
        EXPECT_EQ(texts[0], "Stepper Timeout! - Stepper still Moving");
        EXPECT_EQ(texts[1], "...Interrupt Pending!");
        // A search from position 0 backwards can match only at the start, so this checks the
        // beginning of the line and leaves the measured time open.
        EXPECT_EQ(texts[2].rfind("Stepper is moving since ", 0), 0u);
        EXPECT_NE(texts[2].find(" us! (Calculated: " + std::to_string(calculatedUs) + " us)"), std::string::npos);
        EXPECT_EQ(texts[3], "Try to abort stepper!");
        EXPECT_EQ(owner.heard(), std::vector<std::string>{"F"});

        // The executor forgot the dropped command: its late end reports nothing; the next runs.
        EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kExecuting));
        endMotion();
        EXPECT_EQ(owner.heard(), (std::vector<std::string>{"F", "D8"}));
        EXPECT_FALSE(runner->isBusy());
        // The next row waits until something is heard, so it has to begin with an empty list.
        owner.clear();
    }
}

TEST_F(StepperCmdRunnerTest, ClearingInPreparedDropsTheCommandSilentlyAndDuringAMotionOnlyThePendingOnes)
{
    ScriptedTrigger trigger;
    add(move(10, &trigger));
    onScriptThread([this] { runner->clearCmds(); });
    settle();
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kIdle));
    EXPECT_EQ(runner->getCmdCount(), 0);
    EXPECT_EQ(trigger.finished, 1);
    // Clearing told the trigger that the command is finished, which dropped its callback, so it
    // can no longer start the command.
    EXPECT_FALSE(trigger.fire());

    add(move(20));
    add(move(30));
    onScriptThread([this] { runner->clearCmds(); });
    settle();
    // Of the two moves only the pending one to 30 is dropped; the running one cannot be taken back
    // and stays until its motion ends.
    EXPECT_EQ(runner->getCmdCount(), 1);
    endMotion();
    // This covers both halves: the list was not cleared in between, so neither the move to 10 nor
    // the one to 30 was reported as done or failed.
    EXPECT_EQ(owner.heard(), std::vector<std::string>{"D20"});
    EXPECT_FALSE(runner->isBusy());
}

TEST_F(StepperCmdRunnerTest, AFailedPreparationIsReportedAndTheNextCommandPrepared)
{
    ScriptedExecutor refusing;
    refusing.failPrepare = true;
    ScriptedTrigger trigger;
    // Both commands are added in one call on the script thread. They have different executors and
    // so do not merge, and the second must be prepared without a further command to set it going.
    onScriptThread([&] {
        runner->addCmd(new CStepperCmdMove(nullptr, &refusing, {}, 1, &position));
        runner->addCmd(move(2, &trigger));
    });
    settle();
    EXPECT_EQ(owner.heard(), std::vector<std::string>{"F"});
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kPrepared));
    EXPECT_EQ(trigger.starts, 1);
    EXPECT_EQ(lines.texts("UHD").front().rfind("Stepper failed at ", 0), 0u);
}

TEST_F(StepperCmdRunnerTest, CommandsAreAddedOnTheRunnersThreadOnly)
{
    // The runner has threads of its own around it. In this style the child process starts the test
    // program afresh instead of going on from a fork of a process with several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(runner->addCmd(move(1)), "");
}

TEST_F(StepperCmdRunnerTest, ACompositeOfAMoveAndAScriptIsPreparedTriggeredAndDoneOnce)
{
    const std::filesystem::path members = root / "stepper.members";
    std::filesystem::create_directories(members);
    testing_support::writeFile(members / "calibrate.xml", script({probe(42)}));
    // The archive lands in the root folder, one level above its members. The script is then named
    // by archive and entry, joined by "|".
    ASSERT_TRUE(testing_support::runIn(members, "zip -q -X ../stepper.zip calibrate.xml"));
    CStepperCmdExecutorScript scripts;
    ScriptedTrigger trigger;
    // Only the composite has the trigger; its move and script are made without one. The trigger is
    // therefore started and finished once for the whole, not once for each part.
    add(new CStepperCmdComposite(&trigger, move(50), new CStepperCmdScript(nullptr, &scripts, "stepper.zip|calibrate.xml", &position),
                                 thread));
    EXPECT_EQ(executor.prepares, 1);
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kPrepared));
    onScriptThread([&] { EXPECT_TRUE(trigger.fire()); });
    settle();
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kExecuting));
    // The move is still running here, so an empty list shows that the script waits for the end of
    // the motion. The value 42 appears only after endMotion.
    EXPECT_TRUE(CCmdTSTProbe::values().empty());
    endMotion();
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{42});
    // The single report carries the composite's own position of 0, not the move's target of 50.
    EXPECT_EQ(owner.heard(), std::vector<std::string>{"D0"});
    EXPECT_EQ(trigger.starts, 1);
    EXPECT_EQ(trigger.finished, 1);
}

TEST_F(StepperCmdRunnerTest, AWaitingCompositeThatTakesANewerOneIsPreparedAgainAndRunsItsPartsOnce)
{
    const std::filesystem::path members = root / "stepper.members";
    std::filesystem::create_directories(members);
    testing_support::writeFile(members / "calibrate.xml", script({probe(42)}));
    ASSERT_TRUE(testing_support::runIn(members, "zip -q -X ../stepper.zip calibrate.xml"));
    CStepperCmdExecutorScript scripts;
    ScriptedTrigger trigger;
    const auto composite = [&](std::int32_t target) {
        return new CStepperCmdComposite(&trigger, move(target),
                                        new CStepperCmdScript(nullptr, &scripts, "stepper.zip|calibrate.xml", &position),
                                        thread);
    };
    add(composite(50));
    add(composite(60));
    EXPECT_EQ(runner->getCmdCount(), 1);
    // The second composite merges into the waiting one, and its move is prepared again: one
    // preparation for the target 50 and one for 60.
    EXPECT_EQ(executor.prepares, 2);
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kPrepared));
    onScriptThread([&] { EXPECT_TRUE(trigger.fire()); });
    settle();
    EXPECT_TRUE(runner->isIn(CStepperCmdRunner::kExecuting));
    endMotion();
    // A single 42 and a single motion show that the parts of the newer composite replaced the
    // older ones and were not added to them.
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{42});
    EXPECT_EQ(owner.heard(), std::vector<std::string>{"D0"});
    EXPECT_EQ(executor.executes, 1);
}

TEST_F(StepperCmdRunnerTest, ACalibrationWithoutStrategyTakesNoTimeAndWritesItsPositionBeforeTheDoneReport)
{
    CStepperCmdCalibrate* calibrate = nullptr;
    onScriptThread([&] { calibrate = new CStepperCmdCalibrate(nullptr, &executor, {}, 77, -400, &position); });
    EXPECT_EQ(calibrate->getCalculatedTimeUs(), 0);
    add(calibrate);
    endMotion();
    // The position becomes 77, the value given to the calibration, and not -400.
    EXPECT_EQ(position, 77);
    EXPECT_EQ(owner.heard(), std::vector<std::string>{"D77"});
}

// Here merge is called directly, without a runner. The archive need not exist, as no script is
// executed.
TEST_F(StepperCmdRunnerTest, CompositesMergePartByPartAndTakeASingleMoveIntoACompatiblePart)
{
    ScriptedTrigger trigger;
    CStepperCmdExecutorScript scripts;
    const auto composite = [&](std::int32_t target) {
        return new CStepperCmdComposite(&trigger, move(target),
                                        new CStepperCmdScript(nullptr, &scripts, "stepper.zip|calibrate.xml", &position),
                                        thread);
    };
    std::unique_ptr<CStepperCmdComposite> first;
    onScriptThread([&] {
        first.reset(composite(10));
        std::unique_ptr<CStepperCmdComposite> second(composite(20));
        // A merge does not take over the other command: it stays with its own pointer and is
        // deleted at the end of the block, while the first composite lives on.
        EXPECT_TRUE(first->merge(second.get()));
        std::unique_ptr<CStepperCmdMove> single(move(30, &trigger));
        EXPECT_TRUE(first->merge(single.get()));
        std::unique_ptr<CStepperCmdMove> untriggered(move(40));
        // The same kind of move on the same executor is refused when it lacks the composite's
        // trigger; otherwise a move meant to start at once would have to wait for that trigger.
        EXPECT_FALSE(first->merge(untriggered.get()));
    });
    EXPECT_EQ(first->getPosition(), 0);
    onScriptThread([&] { first.reset(); });
}

// The first command is a script whose archive is missing, the second a move given to the script
// executor. Each must fail by itself, and the first failure must not keep the second from being
// tried. Afterwards the runner is no longer busy.
TEST_F(StepperCmdRunnerTest, TheScriptExecutorFailsAScriptItCannotLoadAndACommandThatIsNoScript)
{
    CStepperCmdExecutorScript scripts;
    onScriptThread([&] {
        runner->addCmd(new CStepperCmdScript(nullptr, &scripts, "missing.zip|none.xml", &position));
        runner->addCmd(new CStepperCmdMove(nullptr, &scripts, {}, 5, &position));
    });
    settle();
    EXPECT_EQ(owner.heard(), (std::vector<std::string>{"F", "F"}));
    EXPECT_FALSE(runner->isBusy());
}
