// The stepper script commands in scripts against an emulated stepper with a light barrier on
// its position, with the shipped thread-tension strategies.
#include "support/BuildPaths.h"
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "emulator/EmulatorTesting.h"
#include "emulator/PFE/CStepperOutputPoint.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/RampStrategyClass.h"
#include "io/UHD/CStepperCmdRunner.h"
#include "io/UHD/StepperCmdExecutors.h"
#include "io/UHD/StepperCmds.h"

using namespace command_testing;
using emulator_testing::document;
using emulator_testing::point;
using emulator_testing::reference;
using emulator_testing::constant;

namespace {

// A stepper from 1.0, 800 quarter steps a unit, and a light barrier that is 1 from its 400th
// quarter step forward on.
std::string machine()
{
    // The axis runs from 0 to 4 units and starts at 1, so at 800 quarter steps a unit there are
    // 800 below the start and 2400 above it.
    const std::string stepper = emulator_testing::expression(
        "tension", "StepperOutputPoint",
        emulator_testing::attribute("PointId", "String", "stThreadTension") +
            emulator_testing::attribute("Description", "String", "tension") +
            emulator_testing::attribute("RangeMin", "UnsignedInteger", "0") +
            emulator_testing::attribute("RangeMax", "UnsignedInteger", "800") +
            emulator_testing::attribute("SynchStep", "UnsignedInteger", "0") +
            emulator_testing::attribute("Reduction", "Float", "50") +
            emulator_testing::attribute("InitialValue", "Float", "1") +
            emulator_testing::attribute("MinValue", "Float", "0") + emulator_testing::attribute("MaxValue", "Float", "4"));
    // The threshold lies between two quarter steps, so rounding cannot shift the edge: the 399th
    // gives 1.49875 and stays below it, the 400th gives 1.5 and is above.
    const std::string barrier = emulator_testing::expression("barrier", "AGreaterThanBComparsion", "",
                                                             reference("AValue", "tension") + constant("BValue", "1.4995"));
    return document(stepper + barrier + point("barrierSense", "DigitalInputPoint", "diBarrier", reference("Value", "barrier")));
}

// The strategy stays with the stepper after the script that set it, so later scripts of a test
// move with it.
std::string strategy(const std::string& name)
{
    return element("CCmdIOPStepperSetMotionStrategy", attribute("StepperName", text("stThreadTension")) +
                                                          attribute("FileName", text("ThreadTensionRamps.xml")) +
                                                          attribute("StrategyName", text(name)));
}
// The variable rest receives the place of the edge minus the place where the motion ended, so its
// sign follows the axis: 400 - 405 = -5.
std::string toSensor(const std::string& steps, const std::string& edge = "PositiveEdge")
{
    return element("CCmdIOPStepperMoveToSensor",
                   attribute("StepperName", text("stThreadTension")) + attribute("Steps", text(steps)) +
                       attribute("EndCondition", text(edge)) + attribute("DigitalInput", text("diBarrier")) +
                       attribute("RemainingStepsToSensor", text("rest")));
}
std::string motion(const std::string& steps, const std::string& stepper = "stThreadTension")
{
    return element("CCmdIOPStepperExecuteMotion", attribute("StepperName", text(stepper)) +
                                                      attribute("Steps", text(steps)) + attribute("MaxTimeUs", text("500000")));
}
std::string move(std::int32_t steps, bool forward)
{
    return element("CCmdIOPStepperMove", attribute("Name", text("stThreadTension")) +
                                             attribute("QuaterSteps", std::to_string(steps)) +
                                             attribute("MotionMode", text("QuarterSteps")) +
                                             attribute("Forward", forward ? "1" : "0") + attribute("EndCondition", text("")) +
                                             attribute("DigitalInput", text("")));
}

class StepperCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Kept for TearDown to put back, since the registry file is a setting of the whole process
        // and would otherwise stay on this test's directory.
        previousRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
        // The manager has to exist before the machine is loaded, as the stepper is looked up in it
        // by name below.
        IOPMgr::CIOPointMGR::create();
        IOPI::registerRampStrategyClasses();
        std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ThreadTensionRamps.xml",
                                   root / "ThreadTensionRamps.xml");
        bool loaded = false;
        // The result leaves the lambda through loaded because an ASSERT inside it would return
        // from the lambda alone and let the set-up go on.
        onScriptThread([&] {
            space = std::make_unique<PFE::CExpressionNamespace>();
            loaded = space->loadText(machine(), "fixture.xml") && space->initialize();
        });
        ASSERT_TRUE(loaded);
        motor = dynamic_cast<PFE::CStepperOutputPoint*>(
            IOPI::IStepper::fromIOPoint(IOPI::IIOPointMGR::getInstance()->getIOPoint("stThreadTension")));
        ASSERT_NE(motor, nullptr);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a fatal failure in SetUp, so executer can still be null
        // here. The script ends first, while the points it uses exist.
        if (executer != nullptr) executer->terminate();
        CommandTest::TearDown();
        // The machine's points go before the manager that knows them by name.
        space.reset();
        IOPMgr::CIOPointMGR::destroy();
        host::setRegistryFile(previousRegistry);
    }
    // Ends the script of the call before, then runs a new one for at most 700 ticks. The answer is
    // S, F, or nothing when the script has not ended by then. The executer is kept so that a test
    // can read the script's variables afterwards.
    std::string outcome(std::initializer_list<std::string> commands)
    {
        if (executer != nullptr) executer->terminate();
        RecordingClient client;
        executer = runKept(script(commands), client, 700);
        return client.heard();
    }
    // Quarter steps from the start position.
    std::int32_t steps() const { return static_cast<std::int32_t>(std::lround((motor->getPosition() - 1.0) * 800)); }
    // Searches the lines of the whole test so far, not just those of the last script, so a text
    // looked for has to differ from those of earlier scripts.
    bool traced(const std::string& text)
    {
        for (const auto& line : lines.lines()) {
            if (line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path previousRegistry;
    std::unique_ptr<PFE::CExpressionNamespace> space;
    PFE::CStepperOutputPoint* motor = nullptr;
    CMDI::CCmdExecuter* executer = nullptr;
};

// Writes the runner's callbacks into one string in the order they come, so a test checks results
// and order together: "D320FD0" is a move that ended at 320, a failed one and one that ended at 0.
class RunnerOwner : public UHD::CStepperCmdRunner::IStepperCmdRunnerCB {
public:
    void onCmdDone(UHD::IStepperCmd* command) override { heard += "D" + std::to_string(command->getPosition()); }
    void onCmdFailed(UHD::IStepperCmd*) override { heard += "F"; }
    std::string heard;
};

// A runner with a move executor on the emulated stepper, the shipped strategies loaded.
class StepperRunnerTest : public StepperCommandsTest {
protected:
    void SetUp() override
    {
        StepperCommandsTest::SetUp();
        // The tree reference holds the strategies; the plain pointer beside it is kept for
        // loadFromFile and findStrategy and is not deleted here.
        strategies = new IOPI::CStepperRampStrategyRoot;
        tree = strategies;
        ASSERT_TRUE(strategies->loadFromFile("ThreadTensionRamps.xml"));
    }
    void TearDown() override
    {
        // The runner goes before the executor because its commands point to the executor. Left to
        // the destructor, the order would be the reverse, since executor is declared after runner.
        onScriptThread([this] {
            runner.reset();
            executor.reset();
        });
        StepperCommandsTest::TearDown();
    }
    void start(bool diagnostic)
    {
        onScriptThread([&] {
            runner = std::make_unique<UHD::CStepperCmdRunner>(thread);
            runner->setRunnerCB(&owner);
            executor = std::make_unique<UHD::CStepperCmdExecutorMove>("stThreadTension", diagnostic);
        });
    }
    // The target is a place counted from the start position, not a distance. The command also gets
    // the address of position, which the test sets itself: with 320 there, a target of 0 plays 320
    // quarter steps back.
    UHD::CStepperCmdMove* moveTo(std::int32_t target, bool withStrategy = true)
    {
        return new UHD::CStepperCmdMove(nullptr, executor.get(),
                                        withStrategy ? strategies->findStrategy("Default") : IOPI::CStepperRampStrategyRef(),
                                        target, &position);
    }

    IOPI::CStepperRampStrategyRoot* strategies = nullptr;
    IOPI::CStepperRampStrategyRef tree;
    std::int32_t position = 0;
    RunnerOwner owner;
    std::unique_ptr<UHD::CStepperCmdRunner> runner;
    std::unique_ptr<UHD::CStepperCmdExecutorMove> executor;
};

}  // namespace

// From 0 the barrier rises at 400 and the motion still plays its full 405, so rest is -5. Back
// from 405 by 11 it falls at 399 and the motion ends at 394, so rest is 399 - 394 = 5.
TEST_F(StepperCommandsTest, MoveToSensorSetsTheOverrunPastTheBarrier)
{
    EXPECT_EQ(outcome({strategy("Default"), toSensor("405")}), "S");
    EXPECT_EQ(steps(), 405);
    EXPECT_EQ(variable(executer, "rest"), -5.0);
    EXPECT_EQ(outcome({toSensor("-11", "NegativeEdge")}), "S");
    EXPECT_EQ(steps(), 394);
    EXPECT_EQ(variable(executer, "rest"), 5.0);
}

TEST_F(StepperCommandsTest, StepTextsAreVariablesOrNumbersInDecimalHexOrWithAUnitAfterThem)
{
    struct Row {
        const char* steps;
        std::int32_t moved;
    };
    EXPECT_EQ(outcome({strategy("Default")}), "S");
    // The value 7.9 of n is cut to 7, not rounded, and the unit in "12mm" is passed over. The
    // undefined name "none" counts as 0 steps: the command succeeds and leaves a trace line.
    for (const Row row : {Row{"0x20", 32}, Row{"-12", -12}, Row{"12mm", 12}, Row{"n", 7}, Row{"none", 0}}) {
        const std::string stepsText = row.steps;
        const std::int32_t before = steps();
        EXPECT_EQ(outcome({set("n", 7.9), motion(stepsText)}), "S") << stepsText;
        EXPECT_EQ(steps() - before, row.moved) << stepsText;
    }
    EXPECT_TRUE(traced("CCmdIOPStepperExecuteMotion: Steps-Variable: none not defined!"));
}

// The script sets a valid strategy and then fails on the unknown one. The move that follows sets
// none itself, so it can succeed only with "Default" still in place.
TEST_F(StepperCommandsTest, AnUnknownStrategyNameFailsAndKeepsTheStrategy)
{
    EXPECT_EQ(outcome({strategy("Default"), strategy("Nope")}), "F");
    EXPECT_TRUE(traced("CCmdIOPStepperSetMotionStrategy: Invalid Stepper Strategy Nope"));
    EXPECT_EQ(outcome({move(8, false)}), "S");
    EXPECT_EQ(steps(), -8);
}

// No strategy is set in this test. The first two commands fail earlier, on the stepper's name and
// the end-condition word, as their trace lines show; the third gets as far as the preparation and
// fails there.
TEST_F(StepperCommandsTest, MotionsFailOnAnUnknownStepperAnEndConditionThatIsNoneOfTheWordsAndWithoutStrategy)
{
    EXPECT_EQ(outcome({motion("4", "stNothing")}), "F");
    EXPECT_TRUE(traced("CCmdIOPStepperExecuteMotion: Invalid Stepper stNothing"));
    EXPECT_EQ(outcome({toSensor("4", "Rising")}), "F");
    EXPECT_TRUE(traced("CCmdIOPStepperMoveToSensor: Invalid Endcondition for stThreadTension"));
    EXPECT_EQ(outcome({motion("4")}), "F");
    EXPECT_TRUE(traced("CCmdIOPStepperExecuteMotion: doPrepareMotion for Stepper stThreadTension failed"));
    EXPECT_EQ(steps(), 0);
}

// The emulated stepper plays a motion inside the call, on the script's thread: a motion of
// more than 100000 quarter steps either way is refused before it is prepared.
TEST_F(StepperCommandsTest, MotionsBeyondTheStepLimitAreRefusedAndTheLimitItselfIsPlayed)
{
    EXPECT_EQ(outcome({strategy("Default")}), "S");
    // The last row turns the smallest 32-bit number round with the backward flag. The result,
    // 2147483648, does not fit 32 bits, so the message is right only if the command computes in a
    // wider type. The number is written as a subtraction because 2147483648 is no int literal.
    const struct {
        std::string command;
        const char* refusal;
    } refused[] = {
        {motion("100001"), "CCmdIOPStepperExecuteMotion: 100001 quarter steps refused, beyond the limit of 100000"},
        {motion("-2000000000"), "CCmdIOPStepperExecuteMotion: -2000000000 quarter steps refused, beyond the limit of 100000"},
        {toSensor("-100001"), "CCmdIOPStepperMoveToSensor: -100001 quarter steps refused, beyond the limit of 100000"},
        {move(100001, true), "CCmdIOPStepperMove: 100001 quarter steps refused, beyond the limit of 100000"},
        {move(-2147483647 - 1, false), "CCmdIOPStepperMove: 2147483648 quarter steps refused, beyond the limit of 100000"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(outcome({r.command}), "F") << r.refusal;
        EXPECT_TRUE(traced(r.refusal));
        EXPECT_EQ(steps(), 0) << r.refusal;
    }
    // Played: forward to the axis's upper bound, then back to its lower one.
    EXPECT_EQ(outcome({motion("100000"), motion("-100000")}), "S");
    // Both motions are cut at the ends of the axis: up to 4, which is 2400, then down to 0, which
    // is (0 - 1) * 800 = -800.
    EXPECT_EQ(steps(), -800);
}

TEST_F(StepperRunnerTest, TheMoveExecutorPlaysARunnersMovesOnTheEmulatedStepperAndAMissingStrategyFailsTheMove)
{
    start(false);
    onScriptThread([&] { runner->addCmd(moveTo(320)); });
    settle();
    EXPECT_EQ(owner.heard, "D320");
    EXPECT_EQ(steps(), 320);
    EXPECT_EQ(runner->getPositionObservable().get(), 320);

    // Without a strategy the stepper refuses: the move fails, the runner goes on.
    position = 320;
    // Both moves are queued in one go, so the second is already waiting when the first fails.
    onScriptThread([&] {
        runner->addCmd(moveTo(0, false));
        runner->addCmd(moveTo(0));
    });
    settle();
    EXPECT_EQ(owner.heard, "D320FD0");
    EXPECT_EQ(steps(), 0);
}

namespace {

// A stepper that keeps the end of its motion for the test to report.
class HeldStepper : public IOPI::IStepper {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 800; }
    std::int32_t getRangeMin() override { return 0; }
    // Accepts a motion without a strategy, so the scripts on this stepper need not set one.
    bool doPrepareMotion(std::int32_t, std::int32_t) override { return true; }
    using IStepper::doExecuteMotion;
    // Answers that the motion has started but never reports its end. Each new motion replaces the
    // callback, so held belongs to the latest one.
    bool doExecuteMotion(IOPI::IInterruptCB* callback) override
    {
        held = callback;
        return true;
    }
    IOPI::IInterruptCB* held = nullptr;
};

}  // namespace

TEST_F(StepperCommandsTest, AMotionThatNeverEndsFailsAfter5000MsAndItsLateEndChangesNothing)
{
    HeldStepper stepper;
    IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("stHeld", &stepper);
    RecordingClient client;
    // The 600 ticks reach beyond the time-out, which falls at about the 500th.
    executer = runKept(script({motion("4", "stHeld")}), client, 600);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_TRUE(traced("CCmdIOPStepperExecuteMotion: Stepper: stHeld reached timeout!"));
    ASSERT_NE(stepper.held, nullptr);
    onScriptThread([&] { stepper.held->onInterrupt(); });
    step(3);
    EXPECT_EQ(client.heard(), "F");
}

namespace {

// Runs actions on its thread later, in the order posted, without waiting for them.
class LaterOn : public OXF::OMReactive {
public:
    using OMReactive::OMReactive;
    void post(std::function<void()> action)
    {
        // The action is stored before its event is sent, because taking the event reads the front
        // of the queue.
        m_actions.push_back(std::move(action));
        send(new framework_testing::evProbe());
    }
    int rootTakeEvent() override
    {
        // One event runs one action. It is taken off the queue before it runs, so it may post
        // another one itself.
        std::function<void()> action = std::move(m_actions.front());
        m_actions.pop_front();
        action();
        return eventConsumed;
    }

private:
    std::deque<std::function<void()>> m_actions;
};

}  // namespace

// An end that the stepper reports after the time-out has failed its run, while the next run
// is on its way, belongs to the run that failed: the next run does not end with it.
TEST_F(StepperCommandsTest, AnEndReportedAfterTheTimeOutOfItsRunDoesNotEndTheNextRun)
{
    HeldStepper stepper;
    IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("stHeld", &stepper);
    auto& later = make<LaterOn>(thread);
    RecordingClient client;
    // With AbortOnFailure 0 the repeat starts its second run after the first has failed, and it
    // succeeds at the end.
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "0") +
                                                        asAttribute("CommandRepeat", motion("4", "stHeld")));
    // Stops one tick short of the time-out, so that the next tick sets it off under the control of
    // the test.
    executer = runKept(script({twice}), client, 499);
    ASSERT_EQ(client.heard(), "");
    ASSERT_NE(stepper.held, nullptr);
    // The time-out fails the first run and queues the start of the second; the late end comes
    // before that start is taken.
    onScriptThread([&] {
        tick();
        // held is read when the action runs. The second run has not begun its motion by then, so
        // this is still the callback of the first.
        later.post([&] { stepper.held->onInterrupt(); });
    });
    settle();
    EXPECT_TRUE(traced("CCmdIOPStepperExecuteMotion: Stepper: stHeld reached timeout!"));
    // 100 ticks are well below the second run's own time-out, so silence here means that it is
    // still waiting.
    step(100);
    EXPECT_EQ(client.heard(), "") << "the second run waits for its own end";
    // The second motion has replaced held by now, so this end is its own.
    onScriptThread([&] { stepper.held->onInterrupt(); });
    settle();
    EXPECT_EQ(client.heard(), "S");
}

// A command deleted while its stepper still owes the end of its motion: the late end reaches
// nothing that is gone.
TEST_F(StepperCommandsTest, AnEndReportedAfterTheCommandIsGoneReachesNothing)
{
    HeldStepper stepper;
    IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("stHeld", &stepper);
    RecordingClient client;
    executer = runKept(script({motion("4", "stHeld")}), client, 10);
    ASSERT_NE(stepper.held, nullptr);
    executer->terminate();
    // Cleared so that TearDown does not terminate the same executer again.
    executer = nullptr;
    settle();
    onScriptThread([&] { stepper.held->onInterrupt(); });
    settle();
    EXPECT_EQ(client.heard(), "");
}

namespace {

// The step-time lists sent, as "<stepper>:<count>".
class Timings : public IOPI::CMsgIOPStepperTiming::CMsgIOPStepperTimingReceiver {
public:
    void receive(const IOPI::CMsgIOPStepperTiming& m) override
    {
        seen.push_back(m.getStepperName() + ":" + std::to_string(m.getSteppingTimesUs().size()));
    }
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(StepperRunnerTest, ADiagnosticMoveExecutorSendsTheStepTimesOfEveryPreparedMotion)
{
    std::unique_ptr<Timings> timings;
    // The receiver is made before the move is queued, so the message about its preparation finds
    // it, and it is dropped on the same thread below.
    onScriptThread([&] { timings = std::make_unique<Timings>(); });
    start(true);
    onScriptThread([&] { runner->addCmd(moveTo(64)); });
    settle();
    EXPECT_EQ(owner.heard, "D64");
    ASSERT_EQ(timings->seen.size(), 1u);
    // rfind with position 0 can match at the very start alone, which makes it a test for the
    // prefix. The count depends on the shipped ramps, so it is checked just for not being 0.
    EXPECT_EQ(timings->seen[0].rfind("stThreadTension:", 0), 0u);
    EXPECT_NE(timings->seen[0], "stThreadTension:0");
    onScriptThread([&] { timings.reset(); });
}
