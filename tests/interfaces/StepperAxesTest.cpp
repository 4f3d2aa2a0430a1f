// The stepper-axis interfaces against fake axis drivers: the mapping between steps and
// millimetres, the moves that wait for the target or for the first known position, push and
// pop of positions, the presser foot's and the thread tension's commands, the feed Y commands
// that never wait, and the caches of the upper feed, the needle position and the clutch.
#include "commands/CommandTesting.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeAxisDriver.h"
#include "InterfaceTesting.h"
#include "interfaces/FFXI/FabricFeedXCommands.h"
#include "interfaces/FFYI/FabricFeedYCommands.h"
#include "interfaces/NBCI/NeedleBarClutchCommands.h"
#include "interfaces/NPXI/NeedlePositionCommands.h"
#include "interfaces/PFPI/PresserFootCommands.h"
#include "interfaces/TTAI/ThreadTensionCommands.h"
#include "interfaces/UFYI/UpperFeedYMessages.h"

using namespace command_testing;
using axis_testing::FakeAxisDriver;
using AXIS::Steps;

namespace {

// The needle position's and the feeds' mapping in these tests: 400 steps over 8 mm, step 200
// at 0 mm (50 steps a millimetre).
constexpr std::int32_t kMinSteps = 0;
constexpr std::int32_t kMaxSteps = 400;
constexpr float kMaxMm = 8.0F;
// Origin of the scale: a position in steps is 200 plus 50 times the millimetres, so the range 0 to
// 400 covers -4 mm to 4 mm although the state reports 0 and 8 as its millimetre bounds. Those two
// bounds serve for the scale, not as the limits of travel.
constexpr std::int32_t kStepOrg = 200;

// Test-side counterpart of the driver's conversion: 2.0 mm gives 200 + 100 = 300 and -4.0 mm gives
// 0. The 50 steps a millimetre are fixed here, so a test that changes npxMin or npxMaxMm changes
// the mapping of the classes but not this one. Nothing is clamped to the range.
std::int32_t stepsAt(double mm)
{
    return static_cast<std::int32_t>(std::lround(kStepOrg + 50.0 * mm));
}

// Fixture with one fake driver for each stepper axis and one command session. A test puts an axis
// somewhere with report(), runs a command with start() or runHeard(), and then compares the
// letters its callback heard with the moves its driver recorded. Session, drivers and commands are
// made, used and destroyed on the script thread, hence the onScriptThread wrappers.
class StepperAxesTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The last messages are static and would outlive a test. They are dropped before the
        // drivers exist, so that each test begins with every axis in an unknown position.
        forgetStates();
        onScriptThread([&] {
            session = std::make_unique<CMDI::CCmdSession>(thread, nullptr);
            makeDrivers();
        });
    }
    void TearDown() override
    {
        // The commands go first, because they were prepared with a pointer to the session. All of
        // this has to happen while the script thread still runs, so before the base class tears
        // down.
        onScriptThread([&] {
            runs.clear();
            session.reset();
            npx.reset();
            ffx.reset();
            ffy.reset();
            tta.reset();
            pfp.reset();
        });
        // Reports made during the test are still cached at this point; clearing them keeps them
        // from leaking into whatever test runs next in the process.
        forgetStates();
        CommandTest::TearDown();
    }

    // No state was sent yet, as far as the classes know.
    static void forgetStates()
    {
        NPXI::CMsgNPXStateChanged::clearLastMessage();
        FFXI::CMsgFFXWorkFeedStateChanged::clearLastMessage();
        FFYI::CMsgFFYWorkFeedStateChanged::clearLastMessage();
        TTAI::CMsgTTAStepperStateChanged::clearLastMessage();
        PFPI::CMsgPFPStepperStateChanged::clearLastMessage();
        NBCI::CMsgNBCStateChanged::clearLastMessage();
    }

    void makeDrivers()
    {
        using namespace NPXI;
        // The lambda builds the state from the fixture's fields each time it is called. Changing
        // npxMin, npxMax or npxMaxMm therefore has no effect on the cached state until the next
        // report.
        npx = std::make_unique<FakeAxisDriver<CMsgNPXStateChanged>>([this](const Steps& steps) {
            return CMsgNPXStateChanged::create(true, steps, npxMin, npxMax, 0.0F, npxMaxMm, kStepOrg, 0.0F);
        });
        // The first function gives the value that moves() records, in the unit of the message; the
        // second gives the step the driver then reports while it follows. A move to -4.0 mm is
        // thus recorded as -4.0 and answered with step 0.
        npx->listen<CMsgNPXMoveToPositionMm>([](const CMsgNPXMoveToPositionMm& m) { return m.getMm(); },
                                             [](const CMsgNPXMoveToPositionMm& m) { return stepsAt(m.getMm()); });
        npx->listen<CMsgNPXMoveToPositionSteps>([](const CMsgNPXMoveToPositionSteps& m) { return m.getPositionSteps(); },
                                                [](const CMsgNPXMoveToPositionSteps& m) { return m.getPositionSteps(); });
        using FFXI::CMsgFFXMoveToPositionSteps;
        using FFXI::CMsgFFXWorkFeedStateChanged;
        // Feed X listens to the message in steps alone, so moves() holds steps for this axis even
        // when the command was given millimetres.
        ffx = std::make_unique<FakeAxisDriver<CMsgFFXWorkFeedStateChanged>>([](const Steps& steps) {
            return CMsgFFXWorkFeedStateChanged::create(true, steps, kMinSteps, kMaxSteps, 0.0F, kMaxMm, kStepOrg, 0.0F);
        });
        ffx->listen<CMsgFFXMoveToPositionSteps>([](const CMsgFFXMoveToPositionSteps& m) { return m.getPositionSteps(); },
                                                [](const CMsgFFXMoveToPositionSteps& m) { return m.getPositionSteps(); });
        using FFYI::CMsgFFYMoveToPositionSteps;
        using FFYI::CMsgFFYSetWorkFeedMm;
        using FFYI::CMsgFFYWorkFeedStateChanged;
        // Feed Y reports its millimetres as a separate nullable value beside the steps. While
        // ffyMm is null, a state with a known step still has no feed in millimetres.
        ffy = std::make_unique<FakeAxisDriver<CMsgFFYWorkFeedStateChanged>>([this](const Steps& steps) {
            const PARI::CNullableValue<double> mm = ffyMm;
            return CMsgFFYWorkFeedStateChanged::create(true, steps, mm, kMinSteps, kMaxSteps, 0.0F, kMaxMm, kStepOrg, 0.0F);
        });
        // No answer comes from this driver by itself; a test reports its states by hand. A feed Y
        // command that waited for its target would stay unfinished and show up as an empty string.
        ffy->following = false;
        ffy->listen<CMsgFFYMoveToPositionSteps>([](const CMsgFFYMoveToPositionSteps& m) { return m.getPositionSteps(); },
                                                [](const CMsgFFYMoveToPositionSteps& m) { return m.getPositionSteps(); });
        ffy->listen<CMsgFFYSetWorkFeedMm>([](const CMsgFFYSetWorkFeedMm& m) { return m.getFeedMm(); },
                                          [](const CMsgFFYSetWorkFeedMm&) { return 0; });
        using TTAI::CMsgTTAStepperMoveToPosition;
        using TTAI::CMsgTTAStepperStateChanged;
        tta = std::make_unique<FakeAxisDriver<CMsgTTAStepperStateChanged>>([this](const Steps& steps) {
            return CMsgTTAStepperStateChanged::create(true, steps, 0, 1000, ttaTension);
        });
        // With ttaReports set, the driver answers a move with that position instead of the target,
        // like an axis that stops a little off. As 0 means "not set", a stop at step 0 can't be
        // forced this way.
        tta->listen<CMsgTTAStepperMoveToPosition>([](const CMsgTTAStepperMoveToPosition& m) { return m.getPositionSteps(); },
                                                  [this](const CMsgTTAStepperMoveToPosition& m) {
                                                      return ttaReports != 0 ? ttaReports : m.getPositionSteps();
                                                  });
        using PFPI::CMsgPFPStepperMoveToPosition;
        using PFPI::CMsgPFPStepperMoveToPositionMm;
        using PFPI::CMsgPFPStepperStateChanged;
        pfp = std::make_unique<FakeAxisDriver<CMsgPFPStepperStateChanged>>(
            [](const Steps& steps) { return CMsgPFPStepperStateChanged::create(true, steps, Steps(), 0, 1000); });
        // The presser foot's states are reported by hand, so that a test can look at the command
        // between the sending of the move and the state that ends it.
        pfp->following = false;
        pfp->listen<CMsgPFPStepperMoveToPosition>([](const CMsgPFPStepperMoveToPosition& m) { return m.getPositionSteps(); },
                                                  [](const CMsgPFPStepperMoveToPosition& m) { return m.getPositionSteps(); });
        pfp->listen<CMsgPFPStepperMoveToPositionMm>([](const CMsgPFPStepperMoveToPositionMm& m) { return m.getPositionMm(); },
                                                    [](const CMsgPFPStepperMoveToPositionMm&) { return 0; });
    }

    // A state report of the driver, taken in by the script thread.
    template <class Driver>
    void report(Driver& driver, const Steps& steps)
    {
        // Waits until the script thread has settled, so a command that is ended by this state has
        // already told its callback when the call returns.
        onScriptThread([&] { driver->report(steps); });
        settle();
    }

    // Starts the command (the test gives it up) in the fixture's session; what its callback
    // heard once the script thread has settled.
    struct Run {
        // Holds command and callback together, because the command keeps using the raw callback
        // pointer it got at its start until it ends or is terminated.
        std::unique_ptr<CMDI::ICmd> command;
        std::unique_ptr<RecordingCB> callback;
    };
    // Takes ownership of the command and keeps it until TearDown, even when it has ended. The
    // returned reference points into the vector runs, so it holds only until the next start() or
    // runHeard(), which may move the elements. Check a waiting command before starting another.
    Run& start(CMDI::ICmd* command)
    {
        runs.push_back(Run{std::unique_ptr<CMDI::ICmd>(command), std::make_unique<RecordingCB>(thread)});
        Run& run = runs.back();
        // Prepare hands over the session that holds the variables and the pushed positions, so it
        // has to come before the start; reset clears the run state in between.
        onScriptThread([&] {
            run.command->prepare(session.get());
            run.command->reset();
            run.command->start(run.callback.get());
        });
        settle();
        return run;
    }
    // Gives "S" for success, "F" for failure and an empty string for a command that is still
    // waiting when the script thread has settled.
    std::string runHeard(CMDI::ICmd* command) { return start(command).callback->heard(); }

    // The command of that class read from its attribute elements.
    static CMDI::ICmd* made(const char* type, const std::string& attributes = "")
    {
        // Builds the command as a script would: the factory creates it by class name, its own XML
        // serves as a template, and the elements in it are replaced by the given ones before it is
        // read back. The caller gets a raw pointer and passes it on to start(), which owns it from
        // then on.
        CMDI::ICmd* command = CMDI::ICmdFactory::getInstance().createCommand(type);
        EXPECT_NE(command, nullptr) << type;
        std::string xml = interface_testing::objectXml(*command);
        const std::size_t close = xml.rfind("</");
        // Keeps the opening tag up to the first '>' and the closing tag from the last "</", and
        // puts the attributes between them. Whatever elements the default object had written are
        // dropped, so an attribute that isn't given is missing from the XML.
        xml = xml.substr(0, xml.find('>') + 1) + attributes + xml.substr(close);
        EXPECT_TRUE(interface_testing::readXml(xml, *command)) << xml;
        return command;
    }

    // Compares whole lines, so prefixes and blanks have to match exactly. It tells that the line
    // was traced, not by which run; where the number of lines matters, the tests count them
    // themselves.
    bool traced(const std::string& line) const
    {
        for (const std::string& text : const_cast<testing_support::TraceLineCollector&>(lines).texts("CMDI")) {
            if (text == line) return true;
        }
        return false;
    }
    double sessionVariable(const std::string& name)
    {
        // NaN stands for "not set": it remains when the session has no variable context or doesn't
        // know the name. Tests check for it with isnan, since NaN compares unequal to itself.
        double value = std::nan("");
        onScriptThread([&] {
            if (auto* variables = session->getVariableContext(false)) variables->getVariable(name, value);
        });
        return value;
    }
    void setVariable(const std::string& name, double value)
    {
        // Passing true gets a context even in a session that has had no variable so far, whereas
        // sessionVariable passes false and copes with null.
        onScriptThread([&] { session->getVariableContext(true)->setVariable(name, value); });
    }

    std::unique_ptr<CMDI::CCmdSession> session;
    std::vector<Run> runs;
    std::unique_ptr<FakeAxisDriver<NPXI::CMsgNPXStateChanged>> npx;
    std::unique_ptr<FakeAxisDriver<FFXI::CMsgFFXWorkFeedStateChanged>> ffx;
    std::unique_ptr<FakeAxisDriver<FFYI::CMsgFFYWorkFeedStateChanged>> ffy;
    std::unique_ptr<FakeAxisDriver<TTAI::CMsgTTAStepperStateChanged>> tta;
    std::unique_ptr<FakeAxisDriver<PFPI::CMsgPFPStepperStateChanged>> pfp;
    // Range and scale of the needle position's next report. Lowering npxMin to -400 widens the
    // range and also doubles the scale to 800 / 8 = 100 steps a millimetre.
    std::int32_t npxMin = kMinSteps;
    std::int32_t npxMax = kMaxSteps;
    float npxMaxMm = kMaxMm;
    PARI::CNullableValue<double> ffyMm;
    // Tension in the thread tension's next state. It is independent of the position, so a test can
    // vary one and keep the other.
    std::int32_t ttaTension = 0;
    // Not 0: the position that the thread tension reports after any move.
    std::int32_t ttaReports = 0;
};

std::string steps(std::int32_t value)
{
    return "<PositionSteps>" + std::to_string(value) + "</PositionSteps>";
}

}  // namespace

// Checks the arithmetic alone, without messages or threads. The conversion doesn't look at the
// range: -4.1 mm gives step -5, and rejecting that is up to a caller that asks isInRange.
TEST(StepMappingTest, MillimetresBecomeStepsRoundedHalfAwayFromZeroAndTheRangeHoldsBothEnds)
{
    const AXIS::CStepMapping forward{kMinSteps, kMaxSteps, 0.0F, kMaxMm, kStepOrg, 0.0F};
    // Both ends reversed: the same scale.
    const AXIS::CStepMapping reversed{kMaxSteps, kMinSteps, kMaxMm, 0.0F, kStepOrg, 0.0F};
    struct Case {
        float mm;
        std::int32_t steps;
    };
    for (const AXIS::CStepMapping& mapping : {forward, reversed}) {
        // The offset from the origin is rounded before the origin is added. For -0.25 mm the
        // offset is -12.5, which becomes -13 and so step 187; rounding the sum 187.5 instead would
        // give 188. On the other side 12.5 becomes 13 and gives 213.
        for (const Case& c : {Case{2.0F, 300}, Case{-4.0F, 0}, Case{-4.1F, -5}, Case{0.25F, 213}, Case{-0.25F, 187},
                              Case{0.0F, 200}}) {
            SCOPED_TRACE(c.mm);
            std::int32_t steps = 0;
            ASSERT_TRUE(mapping.toSteps(c.mm, steps));
            EXPECT_EQ(steps, c.steps);
        }
        float mm = 0.0F;
        // The way back: (300 - 200) / 50 = 2 mm.
        ASSERT_TRUE(mapping.toMm(300, mm));
        EXPECT_FLOAT_EQ(mm, 2.0F);
        for (const std::int32_t inside : {0, 400, 200}) EXPECT_TRUE(mapping.isInRange(inside)) << inside;
        // -1 and 401 lie one step past the ends. With the reversed mapping they must be refused as
        // well, so the check can't rely on the first bound being the smaller one.
        for (const std::int32_t outside : {-1, 401, -5}) EXPECT_FALSE(mapping.isInRange(outside)) << outside;
    }
    // A halfway step on both sides of an origin at 0.
    const AXIS::CStepMapping centred{-400, 400, -8.0F, 8.0F, 0, 0.0F};
    std::int32_t steps = 0;
    for (const Case& c : {Case{0.25F, 13}, Case{-0.25F, -13}, Case{0.23F, 12}, Case{-0.23F, -12}}) {
        ASSERT_TRUE(centred.toSteps(c.mm, steps));
        EXPECT_EQ(steps, c.steps) << c.mm;
    }
    // Spans of 0 and results beyond 32 bits convert nothing.
    float mm = 0.0F;
    // The first mapping has no span in millimetres, the second none in steps. Each would make one
    // direction divide by 0, yet both directions refuse in both cases.
    for (const AXIS::CStepMapping& flat : {AXIS::CStepMapping{0, 400, 2.0F, 2.0F, 0, 0.0F}, AXIS::CStepMapping{7, 7, 0.0F, 8.0F, 0, 0.0F}}) {
        EXPECT_FALSE(flat.toSteps(1.0F, steps));
        EXPECT_FALSE(flat.toMm(10, mm));
    }
    // 1e30 mm would be about 5e31 steps, far beyond a 32-bit integer. The conversion has to notice
    // this, and NaN too, before the cast, as casting such a value is undefined behaviour.
    EXPECT_FALSE(forward.toSteps(1e30F, steps));
    EXPECT_FALSE(forward.toSteps(std::nanf(""), steps));
}

TEST_F(StepperAxesTest, TheNeedlePositionMovesWithinItsRangeAndWaitsForTheTarget)
{
    using NPXI::CCmdNPXMoveToPositionMm;
    EXPECT_TRUE(NPXI::CMsgNPXStateChanged::convertMmToSteps(2.0F).isNull());
    {
        SCOPED_TRACE("before any state: failed, nothing sent");
        EXPECT_EQ(runHeard(new CCmdNPXMoveToPositionMm(2.0F, 0)), "F");
        EXPECT_TRUE(npx->moves().empty());
    }
    // Step 300 is exactly 2.0 mm, the target of the next command.
    report(npx, Steps(300));
    {
        SCOPED_TRACE("to the cached position: at once, nothing sent");
        EXPECT_EQ(runHeard(new CCmdNPXMoveToPositionMm(2.0F, 0)), "S");
        EXPECT_TRUE(npx->moves().empty());
    }
    {
        SCOPED_TRACE("outside the range: failed, nothing sent");
        // -4.1 mm converts to step -5, which is below the lower bound of 0.
        EXPECT_EQ(runHeard(new CCmdNPXMoveToPositionMm(-4.1F, 0)), "F");
        EXPECT_TRUE(npx->moves().empty());
    }
    {
        SCOPED_TRACE("the end of the range, reached");
        // -4.0 mm is step 0, the lower bound itself, so the bound belongs to the range. The driver
        // follows and reports step 0, which ends the command.
        EXPECT_EQ(runHeard(new CCmdNPXMoveToPositionMm(-4.0F, 3)), "S");
        EXPECT_EQ(npx->moves(), std::vector<double>{-4.0});
        EXPECT_EQ(NPXI::CMsgNPXStateChanged::getLastMessage()->getPositionSteps().getValue(), 0);
    }
    {
        SCOPED_TRACE("a null position and another one leave the move waiting; the target ends it");
        npx->following = false;
        // The target is 200 + 50 = 250. The report of 249 is a single step away and still doesn't
        // end the move: positions are compared exactly, without a tolerance.
        Run& run = start(new CCmdNPXMoveToPositionMm(1.0F, 0));
        report(npx, Steps());
        report(npx, Steps(249));
        EXPECT_EQ(run.callback->heard(), "");
        report(npx, Steps(250));
        EXPECT_EQ(run.callback->heard(), "S");
    }
    {
        SCOPED_TRACE("a state whose span is 0 converts nothing: failed instead of a division by zero");
        npxMaxMm = 0.0F;
        // The new span of 0 mm reaches the commands only through a report, since they convert with
        // the cached state.
        report(npx, Steps(250));
        EXPECT_TRUE(NPXI::CMsgNPXStateChanged::convertMmToSteps(1.0F).isNull());
        EXPECT_EQ(runHeard(new CCmdNPXMoveToPositionMm(1.0F, 0)), "F");
        // A state exists here, but its position can't be turned into millimetres. The command then
        // fails with the same text as if no state had come at all.
        EXPECT_EQ(runHeard(made("CCmdNPXPositionMmToVariable", "<Variable>\"at\"</Variable>")), "F");
        EXPECT_TRUE(traced("CCmdNPXPositionMmToVariable: NPX not yet initialized. Missing CMsgNPXStateChanged"));
    }
}

TEST_F(StepperAxesTest, TheFeedXMovesWithoutARangeCheckAndFailsOnceWithoutAState)
{
    const auto workFeed = [](const char* mm) { return made("CCmdFFXSetWorkFeedMm", std::string("<Mm>") + mm + "</Mm>"); };
    EXPECT_EQ(runHeard(workFeed("1.0")), "F");
    // Counts the lines instead of using traced(), because a failure that was traced twice has to
    // be noticed as well.
    std::size_t texts = 0;
    for (const std::string& line : lines.texts("CMDI")) {
        texts += line == "CCmdFFXSetWorkFeedMm: FFX not yet initialized. Missing CMsgFFXWorkFeedStateChanged";
    }
    EXPECT_EQ(texts, 1u);
    EXPECT_TRUE(ffx->moves().empty());
    // A null position: the move is sent and waits.
    ffx->following = false;
    // The position is null, but the state still carries the mapping, and that is all the
    // conversion needs: 1.0 mm becomes step 250.
    report(ffx, Steps());
    Run& run = start(workFeed("1.0"));
    EXPECT_EQ(ffx->moves(), std::vector<double>{250});
    report(ffx, Steps(250));
    EXPECT_EQ(run.callback->heard(), "S");
    // Beyond the travel range: sent all the same.
    ffx->following = true;
    // 9.0 mm is 200 + 450 = 650, well above the maximum of 400. The needle position would refuse
    // such a target; here the driver gets it, reports it and so ends the command.
    EXPECT_EQ(runHeard(workFeed("9.0")), "S");
    EXPECT_EQ(ffx->moves(), (std::vector<double>{250, 650}));
}

TEST_F(StepperAxesTest, TheNeedlePositionMovesToVariablesAndWritesItsPosition)
{
    // Makes room for the negative target: with the default range from 0 to 400, step -12 would be
    // refused. This also changes the scale that the later millimetre move uses.
    npxMin = -400;
    report(npx, Steps(0));
    {
        SCOPED_TRACE("no variable: failed, no trace");
        // Has to run before "n" is set below, as variables stay in the session for the rest of the
        // test.
        EXPECT_EQ(runHeard(made("CCmdNPXMoveToVariableSteps", "<Variable>\"n\"</Variable><Behavior>0</Behavior>")), "F");
        EXPECT_TRUE(npx->moves().empty());
    }
    for (const double value : {12.9, -12.9}) {
        setVariable("n", value);
        // The variable's value is cut towards zero, not rounded: 12.9 gives step 12 and -12.9
        // gives step -12.
        EXPECT_EQ(runHeard(made("CCmdNPXMoveToVariableSteps", "<Variable>\"n\"</Variable><Behavior>0</Behavior>")), "S");
    }
    setVariable("mm", 1.0);
    EXPECT_EQ(runHeard(made("CCmdNPXMoveToVariableMm", "<Variable>\"mm\"</Variable><Behavior>0</Behavior>")), "S");
    // 800 steps over 8 mm now: 1 mm is step 300.
    EXPECT_EQ(npx->moves(), (std::vector<double>{12, -12, 300}));

    EXPECT_EQ(runHeard(made("CCmdNPXPositionMmToVariable", "<Variable>\"at\"</Variable>")), "S");
    // The last move left the needle at step 300, which is (300 - 200) / 100 = 1 mm on the widened
    // scale.
    EXPECT_DOUBLE_EQ(sessionVariable("at"), 1.0);
    EXPECT_EQ(runHeard(made("CCmdNPXPositionMmToVariable", "<Variable>\"\"</Variable>")), "F");
    EXPECT_TRUE(traced("CCmdNPXPositionMmToVariable: NPX not yet initialized. Missing CMsgNPXStateChanged"));
}

// One table over the axes that remember positions: pushes at a and then b, pops move to a and
// then b, a third pop fails with its text; a pop whose move cannot even start fails with it.
TEST_F(StepperAxesTest, PushedPositionsComeBackFirstInFirstOut)
{
    // One row of the table. The functions hide that the axes differ in command classes and in
    // unit: first and second are millimetres for NPX and FFX, but steps for FFY and TTA.
    struct Axis {
        const char* name;
        std::function<CMDI::ICmd*()> push;
        std::function<CMDI::ICmd*()> pop;
        // The state at a position in the axis's unit; the moves the driver heard.
        std::function<void(double)> standAt;
        std::function<std::vector<double>()> moves;
        std::function<void()> forgetState;
        double first;
        double second;
        const char* emptyText;
        // Whether the pop waits for its move (else it succeeds once the move is sent).
        bool waits;
    };
    // Takes the fixture's driver pointer by reference, whatever its message type, and puts the
    // axis at that step by a report, so no move is recorded.
    const auto at = [this](auto& driver, std::int32_t position) { report(driver, Steps(position)); };
    const std::vector<Axis> axes = {
        {"NPX", [] { return new NPXI::CCmdNPXPushPositionMm; }, [] { return new NPXI::CCmdNPXPopPositionMm; },
         [&](double mm) { at(npx, stepsAt(mm)); }, [&] { return npx->moves(); },
         [] { NPXI::CMsgNPXStateChanged::clearLastMessage(); }, 1.0, 2.0,
         "CCmdNPXPopPositionMm: No Position on Stack", true},
        {"FFX", [] { return new FFXI::CCmdFFXPushPositionMm; }, [] { return new FFXI::CCmdFFXPopPositionMm; },
         [&](double mm) { at(ffx, stepsAt(mm)); },
         [&] {
             // This driver records steps, so they are turned back into millimetres to compare with
             // first and second: step 250 gives 50 / 50 = 1 mm.
             std::vector<double> mm;
             for (const double s : ffx->moves()) mm.push_back((s - kStepOrg) / 50.0);
             return mm;
         },
         [] { FFXI::CMsgFFXWorkFeedStateChanged::clearLastMessage(); }, 1.0, 2.0,
         "CCmdFFXPopPositionMm: No Position on Stack", true},
        {"FFY", [] { return new FFYI::CCmdFFYPushPosition; }, [] { return new FFYI::CCmdFFYPopPosition; },
         [&](double s) { at(ffy, static_cast<std::int32_t>(s)); }, [&] { return ffy->moves(); },
         [] { FFYI::CMsgFFYWorkFeedStateChanged::clearLastMessage(); }, 10, 20,
         "CCmdFFYPopPosition: FFYPopPosition: No Position on Stack", false},
        {"TTA", [] { return new TTAI::CCmdTTAStepperPushPosition; }, [] { return new TTAI::CCmdTTAStepperPopPosition; },
         [&](double s) { at(tta, static_cast<std::int32_t>(s)); }, [&] { return tta->moves(); },
         [] { TTAI::CMsgTTAStepperStateChanged::clearLastMessage(); }, 10, 20,
         "CCmdTTAStepperPopPosition: No Position on Stack", true},
    };
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.name);
        axis.standAt(axis.first);
        EXPECT_EQ(runHeard(axis.push()), "S");
        axis.standAt(axis.second);
        EXPECT_EQ(runHeard(axis.push()), "S");
        // Elsewhere, so that each pop has to move.
        axis.standAt(axis.second + 1);
        EXPECT_EQ(runHeard(axis.pop()), "S");
        // The first pop brings back the position pushed first. A stack, as the trace text calls
        // it, would have returned the second one here.
        EXPECT_EQ(axis.moves(), std::vector<double>{axis.first});
        EXPECT_EQ(runHeard(axis.pop()), "S");
        EXPECT_EQ(axis.moves(), (std::vector<double>{axis.first, axis.second}));
        EXPECT_EQ(runHeard(axis.pop()), "F");
        EXPECT_TRUE(traced(axis.emptyText));

        // Without a state the move fails at its start, and so does its pop.
        EXPECT_EQ(runHeard(axis.push()), "S");
        axis.forgetState();
        // The pop finds a position but no state. A waiting axis needs the state to start its move
        // and fails; feed Y just sends its message and succeeds.
        EXPECT_EQ(runHeard(axis.pop()), axis.waits ? "F" : "S");
        EXPECT_EQ(runHeard(axis.push()), "F");
    }
    EXPECT_TRUE(traced("CCmdTTAStepperPushPosition: TTA Stepper not yet initialized"));
    EXPECT_TRUE(traced("CCmdFFYPushPosition: CCmdFFYPushPosition: current position is unknown"));

    // A session without pushes.
    onScriptThread([&] { session = std::make_unique<CMDI::CCmdSession>(thread, nullptr); });
    // A session that never saw a push has no position context at all, which is a different case
    // from a context that has run empty. Each has its own trace text.
    EXPECT_EQ(runHeard(new NPXI::CCmdNPXPopPositionMm), "F");
    EXPECT_TRUE(traced("CCmdNPXPopPositionMm: No Position-Context available. Missing CCmdNPXPushPositionMm"));
    EXPECT_EQ(runHeard(new FFYI::CCmdFFYPopPosition), "F");
    EXPECT_TRUE(traced("CCmdFFYPopPosition: No Position-Context available. Missing CCmdFFYPushPositionMm"));
    EXPECT_EQ(runHeard(new TTAI::CCmdTTAStepperPopPosition), "F");
    EXPECT_TRUE(traced("CCmdTTAStepperPopPosition: No Position-Context available. Missing CCmdTTAStepperPushPosition"));
}

TEST_F(StepperAxesTest, TheCommandsOfOneScriptShareItsPositions)
{
    report(npx, Steps(250));
    RecordingClient client;
    const std::string push = element("CCmdNPXPushPositionMm");
    const std::string pop = element("CCmdNPXPopPositionMm", "<Behavior>0</Behavior>");
    // The third pop fails because the list is empty, and its text proves that the first two found
    // their entries. Had each command its own session, the first pop would already have failed for
    // want of a position context.
    run(script({push, push, pop, pop, pop}), client);
    EXPECT_EQ(client.heard(), "F");
    // Both pops found the needle at the position: nothing was sent.
    EXPECT_TRUE(npx->moves().empty());
    EXPECT_TRUE(traced("CCmdNPXPopPositionMm: No Position on Stack"));
}

TEST_F(StepperAxesTest, APopThatIsTerminatedStopsItsMove)
{
    report(npx, Steps(250));
    EXPECT_EQ(runHeard(new NPXI::CCmdNPXPushPositionMm), "S");
    report(npx, Steps(300));
    // The driver stays silent from here on, so the pop towards step 250 sends its move and is
    // still waiting when it is terminated.
    npx->following = false;
    Run& pop = start(new NPXI::CCmdNPXPopPositionMm);
    EXPECT_EQ(NPXI::CMsgNPXStateChanged::getReceiverCount(), 1);
    onScriptThread([&] { pop.command->terminate(); });
    settle();
    // Terminating must also sign the inner move off from the state message. Otherwise the report
    // of the target below would still reach it and end a command that was given up.
    EXPECT_EQ(NPXI::CMsgNPXStateChanged::getReceiverCount(), 0);
    report(npx, Steps(250));
    EXPECT_EQ(pop.callback->heard(), "");
}

TEST_F(StepperAxesTest, ThePresserFootEndsItsMovesAtTheTargetOrAtTheFirstKnownPosition)
{
    using PFPI::CCmdPFPStepperMoveToPosition;
    {
        SCOPED_TRACE("without a state the move in steps is sent; another position and null go by");
        // Unlike the needle position and the thread tension, the presser foot needs no state to
        // move to a step: the message goes out at once and the command waits for step 120.
        Run& run = start(made("CCmdPFPStepperMoveToPosition", steps(120)));
        report(pfp, Steps(100));
        report(pfp, Steps());
        EXPECT_EQ(run.callback->heard(), "");
        report(pfp, Steps(120));
        EXPECT_EQ(run.callback->heard(), "S");
        // The axis now stands at 120, so the same command succeeds at once; the list below still
        // holds a single move.
        EXPECT_EQ(runHeard(made("CCmdPFPStepperMoveToPosition", steps(120))), "S");
        EXPECT_EQ(pfp->moves(), std::vector<double>{120});
    }
    struct Case {
        const char* type;
        std::string attribute;
        double sent;
    };
    // One variable for both units: as a position in steps 12.9 is cut to 12, as millimetres it is
    // sent unchanged.
    setVariable("v", 12.9);
    for (const Case& c : {Case{"CCmdPFPStepperMoveToPositionMm", "<PositionMm>2.5</PositionMm>", 2.5},
                          Case{"CCmdPFPStepperMoveToVariablePosition", "<Position>\"120\"</Position>", 120},
                          Case{"CCmdPFPStepperMoveToVariablePosition", "<Position>\"v\"</Position>", 12},
                          Case{"CCmdPFPStepperMoveToVariableMm", "<PositionMm>\"1.1\"</PositionMm>", 1.100000023841858},
                          Case{"CCmdPFPStepperMoveToVariableMm", "<PositionMm>\"v\"</PositionMm>", 12.9}}) {
        SCOPED_TRACE(c.attribute);
        const std::size_t before = pfp->moves().size();
        Run& run = start(made(c.type, c.attribute));
        // A known position is already cached from the case before, but the move is sent all the
        // same, and only a state that arrives after the start can end it.
        ASSERT_EQ(pfp->moves().size(), before + 1);
        EXPECT_EQ(pfp->moves().back(), c.sent);
        report(pfp, Steps());
        EXPECT_EQ(run.callback->heard(), "");
        // Any known position ends it.
        report(pfp, Steps(999));
        EXPECT_EQ(run.callback->heard(), "S");
    }
    const std::size_t sent = pfp->moves().size();
    // "abc" is neither a number nor the name of a variable, so there is no target and nothing may
    // be sent.
    EXPECT_EQ(runHeard(made("CCmdPFPStepperMoveToVariableMm", "<PositionMm>\"abc\"</PositionMm>")), "F");
    EXPECT_TRUE(traced("CCmdPFPStepperMoveToVariableMm: Position-Variable: abc not defined!"));
    EXPECT_EQ(pfp->moves().size(), sent);
}

TEST_F(StepperAxesTest, ThePresserFootMessagesKeepWhatTheyShould)
{
    EXPECT_TRUE(PFPI::CMsgPFPStepperStateChanged::getLastMessage().isNull());
    // Immediate false is left out, and read back as false.
    PFPI::CMsgPFPStepperCalibrate sent;
    const std::string xml = interface_testing::objectXml(sent);
    EXPECT_TRUE(interface_testing::elementNames(xml).empty()) << xml;
    PFPI::CMsgPFPStepperCalibrate read;
    ASSERT_TRUE(interface_testing::readXml(xml, read));
    EXPECT_FALSE(read.getImmediate());
    onScriptThread([] {
        // The flag kept by the class follows each send, so the second one replaces the first.
        PFPI::CMsgPFPControlUnit::CMsgPFPControlUnitSender unit;
        unit.send(true);
        unit.send(false);
    });
    EXPECT_FALSE(PFPI::CMsgPFPControlUnit::getLastActive());
}

TEST_F(StepperAxesTest, TheThreadTensionWaitsForItsTensionByTimeOut)
{
    const auto setTension = [](std::int32_t tension, std::int32_t timeOut) {
        return made("CCmdTTASetThreadTension", "<ThreadTension>" + std::to_string(tension) + "</ThreadTension><TimeOut>" +
                                                   std::to_string(timeOut) + "</TimeOut>");
    };
    std::uint32_t tensions = 0;
    std::unique_ptr<axis_testing::MoveRecorder<TTAI::CMsgTTASetTension>> handler;
    onScriptThread([&] {
        // Plays the receiver of the tension message: it counts and records the values but answers
        // nothing, so the tension state changes only when the test reports it. It refers to the
        // local counter and has to be destroyed on the script thread before the test returns.
        handler = std::make_unique<axis_testing::MoveRecorder<TTAI::CMsgTTASetTension>>(
            [&](const TTAI::CMsgTTASetTension& m) {
                ++tensions;
                return m.getThreadTension();
            },
            nullptr);
    });
    ttaTension = 10;
    report(tta, Steps(5));
    {
        SCOPED_TRACE("TimeOut 0: failed without sending, even when the tension holds already");
        EXPECT_EQ(runHeard(setTension(10, 0)), "F");
        EXPECT_EQ(tensions, 0u);
    }
    {
        SCOPED_TRACE("TimeOut 500: sent also when it holds; another tension state goes by; the tension ends it");
        // The cached state already shows tension 10, yet the command sends and waits: it takes a
        // fresh report to confirm the tension.
        Run& run = start(setTension(10, 500));
        EXPECT_EQ(tensions, 1u);
        EXPECT_EQ(run.callback->heard(), "");
        ttaTension = 0;
        report(tta, Steps(5));
        // 10 steps of 10 ms use up 100 of the 500 ms, so the command is still within its time and
        // the report that follows can end it.
        step(10);
        EXPECT_EQ(run.callback->heard(), "");
        ttaTension = 10;
        report(tta, Steps(5));
        EXPECT_EQ(run.callback->heard(), "S");
    }
    {
        SCOPED_TRACE("TimeOut 500 without the report: failed after 500 ms");
        Run& run = start(setTension(-1, 500));
        // At 10 ms a step this is 490 ms, just before the time runs out; the two further steps
        // make it 510 ms.
        step(49);
        EXPECT_EQ(run.callback->heard(), "");
        step(2);
        EXPECT_EQ(run.callback->heard(), "F");
    }
    // Two values for three commands: the one with TimeOut 0 sent nothing.
    EXPECT_EQ(handler->values(), (std::vector<double>{10, -1}));
    onScriptThread([&] { handler.reset(); });
}

TEST_F(StepperAxesTest, TheThreadTensionMovesAlwaysSendAndTheVariableMoveWritesThePositionBack)
{
    {
        SCOPED_TRACE("before any state: failed, nothing sent");
        EXPECT_EQ(runHeard(made("CCmdTTAStepperMoveToPosition", steps(40))), "F");
        EXPECT_TRUE(tta->moves().empty());
    }
    report(tta, Steps(40));
    // The axis already stands at 40 and the move is sent nevertheless, where the needle position
    // and the presser foot would have finished without one.
    EXPECT_EQ(runHeard(made("CCmdTTAStepperMoveToPosition", steps(40))), "S");
    EXPECT_EQ(tta->moves(), std::vector<double>{40});

    setVariable("p", 99.6);
    // The driver will stop at 101 instead of the target. The command sends 99, cut from 99.6,
    // accepts the 101 as its end and stores that in the variable, so a script sees where the axis
    // really stands.
    ttaReports = 101;
    EXPECT_EQ(runHeard(made("CCmdTTAStepperMoveToVariable", "<PositionSteps>\"p\"</PositionSteps>")), "S");
    EXPECT_DOUBLE_EQ(sessionVariable("p"), 101.0);
    // A text that begins with a number counts as a literal and the rest is ignored: "12.7abc"
    // gives 12.7, cut to step 12.
    for (const char* literal : {"250", "12.7abc"}) {
        EXPECT_EQ(runHeard(made("CCmdTTAStepperMoveToVariable", std::string("<PositionSteps>\"") + literal + "\"</PositionSteps>")),
                  "S");
    }
    EXPECT_EQ(tta->moves(), (std::vector<double>{40, 99, 250, 12}));
    // A literal has no variable to write back to, and none may come into being under its name.
    EXPECT_TRUE(std::isnan(sessionVariable("250")));
    EXPECT_EQ(runHeard(made("CCmdTTAStepperMoveToVariable", "<PositionSteps>\"abc\"</PositionSteps>")), "F");
    EXPECT_TRUE(traced("CCmdTTAStepperMoveToVariable: Position-Variable: abc not defined!"));
}

TEST_F(StepperAxesTest, TheFeedYCommandsNeverWait)
{
    EXPECT_TRUE(FFYI::CMsgFFYWorkFeedStateChanged::getLastWorkFeedMm().isNull());
    EXPECT_EQ(runHeard(new FFYI::CCmdFFYIsReverseFeed), "F");
    EXPECT_TRUE(traced("CCmdFFYIsReverseFeed: CCmdFFYIsReverseFeed: current position is unknown"));
    EXPECT_EQ(runHeard(made("CCmdFFYWorkFeedMmToVariable", "<WorkFeedMm>\"f\"</WorkFeedMm>")), "F");
    EXPECT_TRUE(traced("CCmdFFYWorkFeedMmToVariable: current position is unknown"));

    // A negative step means reverse feed. The state is known but ffyMm is still null, so the
    // second command fails with another text than before the first state; the two blanks in that
    // text are part of it.
    report(ffy, Steps(-1));
    EXPECT_EQ(runHeard(new FFYI::CCmdFFYIsReverseFeed), "S");
    EXPECT_EQ(runHeard(made("CCmdFFYWorkFeedMmToVariable", "<WorkFeedMm>\"f\"</WorkFeedMm>")), "F");
    EXPECT_TRUE(traced("CCmdFFYWorkFeedMmToVariable:  no valid current position"));
    // Counts this command's lines by their beginning, whatever reason follows.
    const auto reverseFeedLines = [&] {
        std::size_t count = 0;
        for (const std::string& line : lines.texts("CMDI")) count += line.rfind("CCmdFFYIsReverseFeed: CCmdFFYIsReverseFeed", 0) == 0;
        return count;
    };
    const std::size_t tracedBefore = reverseFeedLines();
    report(ffy, Steps(0));
    EXPECT_EQ(runHeard(new FFYI::CCmdFFYIsReverseFeed), "F");
    // At step 0 the feed isn't reversed, and "F" is the plain answer to the question. Only the
    // failure for an unknown position leaves a trace, so the count must not grow.
    EXPECT_EQ(reverseFeedLines(), tracedBefore);
    // The step stays at 0 while the feed becomes 3.25 mm, which shows that the millimetres come
    // from the state itself and aren't worked out from the steps.
    ffyMm = 3.25;
    report(ffy, Steps(0));
    EXPECT_EQ(runHeard(made("CCmdFFYWorkFeedMmToVariable", "<WorkFeedMm>\"f\"</WorkFeedMm>")), "S");
    EXPECT_DOUBLE_EQ(sessionVariable("f"), 3.25);
    EXPECT_DOUBLE_EQ(FFYI::CMsgFFYWorkFeedStateChanged::getLastWorkFeedMm().getValue(), 3.25);

    // Ends as soon as it has sent: the driver stays silent.
    EXPECT_EQ(runHeard(made("CCmdFFYMoveToVariableMm", "<PositionMm>\"2.5\"</PositionMm>")), "S");
    // The command sends the message in millimetres, so 2.5 is recorded without any conversion to
    // steps.
    EXPECT_EQ(ffy->moves(), std::vector<double>{2.5});
    EXPECT_EQ(runHeard(made("CCmdFFYMoveToVariableMm", "<PositionMm>\"x\"</PositionMm>")), "F");
    EXPECT_TRUE(traced("CCmdFFYMoveToVariableMm: Position-Variable: x not defined!"));
}

TEST_F(StepperAxesTest, TheUpperFeedKeepsWhatIsDeliveredNotWhatIsRead)
{
    using UFYI::CMsgUFYSetMaxTraversingRangeMm;
    float lower = 0.0F;
    float upper = 0.0F;
    // The fixture doesn't clear the upper feed's kept range, so the test first sends one of its
    // own and then relies on -3 and 4.
    onScriptThread([] { CMsgUFYSetMaxTraversingRangeMm::CMsgUFYSetMaxTraversingRangeMmSender().send(-3.0F, 4.0F, 0.5F); });
    CMsgUFYSetMaxTraversingRangeMm::getLastRange(lower, upper);
    EXPECT_EQ(lower, -3.0F);
    EXPECT_EQ(upper, 4.0F);
    CMsgUFYSetMaxTraversingRangeMm written(5.0F, 6.0F, 1.0F);
    const std::string xml = interface_testing::objectXml(written);
    // A new message carries the range in force as its Current bounds, beside the new bounds 5 and
    // 6 it was made with.
    EXPECT_NE(xml.find("<CurrentMaxTraversingRangeMmLowerBound>-3"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CurrentMaxTraversingRangeMmUpperBound>4"), std::string::npos) << xml;

    // A message read with other Current bounds changes nothing until it is delivered, and then
    // its own bounds are kept.
    const auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        // Replaces the first match and returns the text unchanged if there is none. The search
        // text ends right after the digits, so decimals that follow the number in the XML stay in
        // place.
        const std::size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string other = replaced(xml, "<CurrentMaxTraversingRangeMmLowerBound>-3", "<CurrentMaxTraversingRangeMmLowerBound>1");
    other = replaced(other, "<CurrentMaxTraversingRangeMmUpperBound>4", "<CurrentMaxTraversingRangeMmUpperBound>2");
    auto* read = CMsgUFYSetMaxTraversingRangeMm::create(true);
    ASSERT_TRUE(interface_testing::readXml(other, *read)) << other;
    CMsgUFYSetMaxTraversingRangeMm::getLastRange(lower, upper);
    EXPECT_EQ(lower, -3.0F);
    EXPECT_EQ(upper, 4.0F);
    // Delivery makes the message's own bounds 5 and 6 the kept ones. The Current bounds 1 and 2
    // that were read with it are not taken over.
    onScriptThread([&] { CMsgUFYSetMaxTraversingRangeMm::CMsgUFYSetMaxTraversingRangeMmSender().sendMessage(*read); });
    CMsgUFYSetMaxTraversingRangeMm::getLastRange(lower, upper);
    EXPECT_EQ(lower, 5.0F);
    EXPECT_EQ(upper, 6.0F);

    onScriptThread([] {
        UFYI::CMsgUFYSetWorkFeedMm::CMsgUFYSetWorkFeedMmSender feed;
        feed.send(1.5F);
        feed.send(2.0F);
    });
    EXPECT_EQ(UFYI::CMsgUFYSetWorkFeedMm::getLastFeedMm(), 2.0F);
    // The fixture's forgetStates() doesn't cover this message, so it is cleared here before the
    // check for null.
    UFYI::CMsgUFYWorkFeedStateChanged::clearLastMessage();
    EXPECT_TRUE(UFYI::CMsgUFYWorkFeedStateChanged::getLastWorkFeedMm().isNull());
}

TEST_F(StepperAxesTest, TheNeedleRangeIsStickyTheFeedRangeIsNotAndAHundredMillimetresTravelAsNull)
{
    onScriptThread([] {
        NPXI::CMsgNPXSetMaxTraversingRangeMm::CMsgNPXSetMaxTraversingRangeMmSender().send(-2.0F, 3.0F, 1.5F);
        FFXI::CMsgFFXSetMaxTraversingRangeMm::CMsgFFXSetMaxTraversingRangeMmSender().send(-2.0F, 3.0F, 1.5F);
    });
    // A receiver that signs on after the message was sent. It ignores deliveries, because the test
    // asks it for the kept message instead.
    struct Late : NPXI::CMsgNPXSetMaxTraversingRangeMm::CMsgNPXSetMaxTraversingRangeMmReceiver {
        void receive(const NPXI::CMsgNPXSetMaxTraversingRangeMm&) override {}
    };
    std::unique_ptr<Late> late;
    onScriptThread([&] { late = std::make_unique<Late>(); });
    const MMU::CRcPtrConst<NPXI::CMsgNPXSetMaxTraversingRangeMm> kept = late->getLastMessage();
    // The needle's range is still there for a late receiver, while the feed X range, sent at the
    // same moment, leaves nothing behind.
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept->getMaxStroke(), 1.5F);
    EXPECT_TRUE(FFXI::CMsgFFXSetMaxTraversingRangeMm::getLastMessage().isNull());
    onScriptThread([&] { late.reset(); });

    // The second value, 100 mm, stands for "none": it is left out of the XML and getLastMm reports
    // false after reading. The third, 2.5 mm, is an ordinary value and survives the round trip.
    NPXI::CMsgNPXMoveToPositionMm move(1.0F, AXIS::Millimetres(100.0F), AXIS::Millimetres(2.5F), 7);
    const std::string xml = interface_testing::objectXml(move);
    EXPECT_EQ(interface_testing::elementNames(xml), (std::vector<std::string>{"Mm", "Behavior", "NextMm"}));
    NPXI::CMsgNPXMoveToPositionMm back;
    ASSERT_TRUE(interface_testing::readXml(xml, back));
    float mm = 0.0F;
    EXPECT_FALSE(back.getLastMm(mm));
    ASSERT_TRUE(back.getNextMm(mm));
    EXPECT_EQ(mm, 2.5F);
    EXPECT_EQ(back.getBehavior(), 7);
}

TEST_F(StepperAxesTest, TheClutchCheckWaitsForTheStateAndCountsAsClutchedBeforeAny)
{
    const auto check = [](bool clutched, std::int32_t timeoutMs) {
        return made("CCmdNBCState", std::string("<Clutched>") + (clutched ? "1" : "0") + "</Clutched><TimeoutMs>" +
                                        std::to_string(timeoutMs) + "</TimeoutMs>");
    };
    // With a time of 0 the check answers at once from what is known, and with no state so far the
    // clutch counts as clutched.
    EXPECT_EQ(runHeard(check(true, 0)), "S");
    EXPECT_EQ(runHeard(check(false, 0)), "F");
    NBCI::CMsgNBCStateChanged::CMsgNBCStateChangedSender* clutch = nullptr;
    // A raw pointer, because the sender is made and deleted on the script thread in separate steps
    // and has to live across the checks between them.
    onScriptThread([&] { clutch = new NBCI::CMsgNBCStateChanged::CMsgNBCStateChangedSender; });
    Run& run = start(check(false, 500));
    // 50 of the 500 ms pass before the state arrives, so the command really is waiting when the
    // report ends it.
    step(5);
    onScriptThread([&] { clutch->send(false); });
    settle();
    EXPECT_EQ(run.callback->heard(), "S");
    // The clutch is now known to be open, so a check for clutched has to wait, and the empty
    // string shows that it neither succeeded nor failed yet.
    EXPECT_EQ(runHeard(check(true, 500)), "");
    step(51);
    // The reference from the earlier start may no longer be valid after another run was added, so
    // the current one is fetched from the end of the vector.
    EXPECT_EQ(runs.back().callback->heard(), "F");
    onScriptThread([&] {
        delete clutch;
        NBCI::CMsgNBCSetBastingMagnet::CMsgNBCSetBastingMagnetSender().send(std::int32_t(3));
    });
    // The value is kept as the number that was sent: 3 comes back as 3 and isn't reduced to an on
    // or off flag.
    EXPECT_EQ(NBCI::CMsgNBCSetBastingMagnet::getLastBastingMagnetOn(), 3);
}
