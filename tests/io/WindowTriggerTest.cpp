// The main-shaft window trigger fed synthetic window reports: firing at once or at the next
// report in the window, waiting while the drive positions, the minimum window times it asks
// of the drive, the stored window time, the traces of motions outside the window, and the
// switch to a new window.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CommandTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "io/UHD/CStepperCmdTriggerUMSRestricted.h"
#include "io/UHD/StepperCmds.h"
#include "io/UHD/TraceChannel.h"

using namespace command_testing;
using namespace UHD;

namespace {

// A command of a fixed calculated time that counts its triggers.
class CountedCmd : public CStepperCmdScript {
public:
    // The base gets null pointers and an empty string, since the trigger is shown nothing but the
    // calculated time and the onTriggered callback.
    explicit CountedCmd(std::int32_t timeUs) : CStepperCmdScript(nullptr, nullptr, "", nullptr), m_timeUs(timeUs) {}
    std::int32_t getCalculatedTimeUs() override { return m_timeUs; }
    void onTriggered() override { ++triggered; }
    int triggered = 0;

private:
    std::int32_t m_timeUs;
};

// The minimum window times asked of the drive, "<window>=<µs>".
class MinTimes : public UMSI::CMsgUMSPositionSetMinWindowTime::CMsgUMSPositionSetMinWindowTimeReceiver {
public:
    // Takes the lock because take() empties the same list from the test's side. The brake flag is
    // checked on each message, so no test has to repeat it.
    void receive(const UMSI::CMsgUMSPositionSetMinWindowTime& m) override
    {
        std::lock_guard lock(m_mutex);
        EXPECT_TRUE(m.getUseBrake());
        m_seen.push_back(m.getWindowName() + "=" + std::to_string(m.getMinTimeUs()));
    }
    // Hands over the list and leaves it empty, so a check sees just the requests made since the
    // previous one.
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_seen, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

class WindowTriggerTest : public CommandTest {
protected:
    // The last drive state belongs to the message class and not to an object, so it is cleared
    // before the trigger is built and again at the end. Without that, a positioning state left by
    // one test could hold back the trigger of the next.
    void SetUp() override
    {
        CommandTest::SetUp();
        UMSI::CMsgUMSDriveState::resetLastState();
        onScriptThread([this] {
            trigger = std::make_unique<CStepperCmdTriggerUMSRestricted>("PFP_Clearance");
            minTimes = std::make_unique<MinTimes>();
        });
        settle();
    }
    void TearDown() override
    {
        onScriptThread([this] {
            trigger.reset();
            minTimes.reset();
        });
        UMSI::CMsgUMSDriveState::resetLastState();
        CommandTest::TearDown();
    }
    // Calls the trigger's receive directly instead of sending a message. The lambda captures by
    // reference and the tests check the result right afterwards, so this relies on onScriptThread
    // returning after the lambda has run.
    void report(const std::string& window, bool in, std::int32_t timeUs = 100000)
    {
        onScriptThread([&] { trigger->receive(UMSI::CMsgUMSPositionWindowReached(window, in, 1, timeUs)); });
    }
    void start(CountedCmd& command)
    {
        onScriptThread([&] { trigger->start(&command, &command); });
    }
    // Unlike report(), this goes through the message system, so it has to settle before the
    // trigger can be expected to know the state.
    void driveState(std::int32_t state)
    {
        onScriptThread([state] { MSGI::TMsgSender<UMSI::CMsgUMSDriveState>().send(state); });
        settle();
    }
    // Settles first, because a request still under way would otherwise be missing here and turn up
    // in the next check.
    std::vector<std::string> sentMinimums()
    {
        settle();
        return minTimes->take();
    }

    std::unique_ptr<CStepperCmdTriggerUMSRestricted> trigger;
    std::unique_ptr<MinTimes> minTimes;
};

}  // namespace

TEST_F(WindowTriggerTest, StartedInAnOpenWindowItFiresBeforeStartReturnsElseAtTheNextReportInTheWindow)
{
    CountedCmd command(0);
    report("PFP_Clearance", true);
    start(command);
    EXPECT_EQ(command.triggered, 1);
    EXPECT_TRUE(trigger->isFired());

    // Ends the first motion, so that the second command starts on a trigger that is no longer
    // fired.
    onScriptThread([&] { trigger->onCmdFinished(&command); });
    report("PFP_Clearance", false);
    CountedCmd later(0);
    start(later);
    EXPECT_EQ(later.triggered, 0);
    EXPECT_TRUE(trigger->isPending());
    report("Other", true);
    EXPECT_EQ(later.triggered, 0);
    report("PFP_Clearance", true);
    EXPECT_EQ(later.triggered, 1);
    // A repeated report in the window must not trigger the same command twice.
    report("PFP_Clearance", true);
    EXPECT_EQ(later.triggered, 1);
}

TEST_F(WindowTriggerTest, WhileTheDrivePositionsItWaitsForTheNextReportInTheWindow)
{
    report("PFP_Clearance", true);
    driveState(1);
    CountedCmd command(0);
    // The window is already open, so without the positioning state this start would fire at once,
    // as in the test before.
    start(command);
    EXPECT_EQ(command.triggered, 0);
    // The end of positioning is not enough by itself: the earlier report no longer counts and a
    // fresh one is needed.
    driveState(0);
    EXPECT_EQ(command.triggered, 0);
    report("PFP_Clearance", true);
    EXPECT_EQ(command.triggered, 1);
}

TEST_F(WindowTriggerTest, TheMotionsTimeIsAskedOfTheDriveAboveTheMinimumAndTheMinimumRestoredAtCancel)
{
    onScriptThread([this] { trigger->setMinWindowTime(20000); });
    EXPECT_EQ(sentMinimums(), std::vector<std::string>{"PFP_Clearance=20000"});

    CountedCmd longer(50000);
    // 50000 lies above the minimum of 20000, so the start asks for 50000 and the cancel goes back
    // to 20000.
    start(longer);
    onScriptThread([this] { trigger->cancel(); });
    EXPECT_EQ(sentMinimums(), (std::vector<std::string>{"PFP_Clearance=50000", "PFP_Clearance=20000"}));

    CountedCmd shorter(10000);
    // 10000 is covered by the 20000 already asked for, so neither the start nor the cancel sends a
    // request.
    start(shorter);
    onScriptThread([this] { trigger->cancel(); });
    EXPECT_TRUE(sentMinimums().empty());
}

TEST_F(WindowTriggerTest, TheWindowTimeIsKeptUpTo200000AndANegativeOneChangesNothing)
{
    struct Row {
        std::int32_t reported;
        std::int32_t kept;
    };
    // The rows share one trigger and depend on their order: -1 is expected to leave the 200000 of
    // the row before, while 0 is a valid time and replaces it.
    for (const Row row : {Row{150000, 150000}, Row{250000, 200000}, Row{-1, 200000}, Row{0, 0}}) {
        const std::int32_t reported = row.reported;
        report("PFP_Clearance", true, reported);
        EXPECT_EQ(trigger->getWindowTimeUs(), row.kept) << reported;
    }
}

TEST_F(WindowTriggerTest, LeavingTheWindowDuringAMotionAndFinishingOutsideAreTracedAndTheCommandGoesOn)
{
    CountedCmd command(0);
    report("PFP_Clearance", true);
    start(command);
    report("PFP_Clearance", false);
    EXPECT_TRUE(trigger->isFired());
    onScriptThread([&] { trigger->onCmdFinished(&command); });
    const std::vector<std::string> texts = lines.texts("UHD");
    ASSERT_EQ(texts.size(), 2u);
    // The measured time in the middle of the text varies, so the start and the rest are compared
    // separately.
    EXPECT_EQ(texts[0].rfind("Stepper is still moving since ", 0), 0u);
    EXPECT_NE(texts[0].find(" us BUT window has been left! Window: PFP_Clearance"), std::string::npos);
    EXPECT_EQ(texts[1].rfind("Stepper used ", 0), 0u);
    EXPECT_NE(texts[1].find(" us and finished out of Window: PFP_Clearance"), std::string::npos);
    EXPECT_FALSE(trigger->isFired());
}

TEST_F(WindowTriggerTest, ANewWindowTakesOverOnlyAtTheNextCancelWhileACommandWaits)
{
    CountedCmd command(0);
    start(command);
    onScriptThread([this] { trigger->setWindow("PFP_Other"); });
    EXPECT_EQ(trigger->getWindow(), "PFP_Clearance");
    // The waiting command still belongs to PFP_Clearance, so a report for the requested window
    // must not fire it.
    report("PFP_Other", true);
    EXPECT_EQ(command.triggered, 0);
    onScriptThread([this] { trigger->cancel(); });
    EXPECT_EQ(trigger->getWindow(), "PFP_Other");
    CountedCmd next(0);
    // No report follows the cancel: the one for PFP_Other that came before the switch is enough to
    // fire at once.
    start(next);
    EXPECT_EQ(next.triggered, 1);
}
