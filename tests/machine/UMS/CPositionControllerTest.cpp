// The position controller on recording points and a shaft turned by hand: requests that need
// no move, window passes before the stop, a continuous run and its stop, the start gates, the
// speed limits, the distance to the window's far edge, the exception stop and a fatal error.
#include <gtest/gtest.h>

#include "MovesTesting.h"
#include "interfaces/UMSI/BeforeStartMessages.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"
#include "support/ThreadTesting.h"

using namespace ums_testing;

namespace {

class CPositionControllerTest : public MovesTest {
protected:
    // Waits until a party on "TST" has answered the request and its answer is with the drive.
    template <class P>
    void answered(P& party)
    {
        ASSERT_TRUE(testing_support::eventually([&] { return party.asked > 0; }));
        tst.flush();
        settle();
    }
};

// A party of the before-start confirmation that gives the same answer every time.
class Party : public UMSI::CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver {
public:
    explicit Party(bool confirms) : m_confirms(confirms) { connect(); }
    void receive(const UMSI::CMsgUMSImmediatelyBeforeStart&) override
    {
        ++asked;
        if (m_confirms) confirm();
        else deny();
    }
    std::atomic<int> asked{0};

private:
    bool m_confirms;
};

void raise(EXMI::IException* exception)
{
    exception->addRef();
    EXMI::IExmMGR::getInstance()->throwException(exception);
    exception->release();
}

}  // namespace

TEST_F(CPositionControllerTest, RequestsThatNeedNoMoveAreAnsweredAtOnceAndMoveNothing)
{
    start();
    struct Case {
        const char* window;
        bool softStop;
        std::int32_t direction;
        std::uint32_t rotations;
        const char* answer;
    };
    // The shaft stands at 0, inside "USC_NeedleStopTop" (0 to 7).
    const Case cases[] = {
        {"STOP", false, 0, 0, " 0 0 0"},
        {"STOP", true, 0, 0, " 0 0 5"},
        {"USC_NeedleStopTop", false, 1, 0, " 0 4294967295 0"},
        {"USC_NeedleStopTop", false, 0, 0, " 0 0 0"},
        {"NoSuchWindow", false, 1, 3, " -1 3 7"},
    };
    for (const Case& c : cases) {
        const std::string id = move(c.window, c.softStop, c.direction, c.rotations, 300);
        EXPECT_EQ(resultsNow(), std::vector<std::string>{id + c.answer}) << c.window;
        onUms([&] { EXPECT_TRUE(controller().isIn(UMS::CPositionController::kWaitForCommand)); });
    }
    advance(400ms);
    EXPECT_EQ(dacWrites(), std::vector<std::uint32_t>{});
    tst.flush();
    EXPECT_TRUE(driveStates->take().empty());
}

TEST_F(CPositionControllerTest, TheShaftStopsAfterTheAskedWindowPasses)
{
    start();
    struct Case {
        std::int32_t direction;
        std::uint32_t rotations;
        std::int32_t rpm;  // the measured speed while turning
        int stopEntry;     // the entry into the window at which the move ends
        const char* started;
        const char* ended;
    };
    const Case cases[] = {
        {1, 3, 20, 3, " 1 2 0", " 0 0 0"},
        // Direction 0 chooses the way (backward from 100: |100 - 7| < |0 - 100|) and counts
        // one pass more.
        {0, 3, 20, 4, " 1 3 0", " 0 0 0"},
        // Rotations 0 with a direction: the first entry, without asking whether it is slow.
        {1, 0, 1000, 1, " 1 4294967295 0", " 0 4294967295 0"},
        // Too fast at the last entry: one more turn, then the stop whatever the speed.
        {1, 1, 1000, 2, " 1 0 0", " 0 4294967295 0"},
    };
    for (const Case& c : cases) {
        position.moveTo(100);
        const std::string id = move("USC_NeedleStopTop", false, c.direction, c.rotations, 300);
        ASSERT_EQ(resultsNow(), std::vector<std::string>{id + c.started}) << c.stopEntry;
        std::int32_t direction = 0;
        onUms([&] { direction = controller().getCommand().direction; });
        int entry = 0;
        std::vector<std::string> seen;
        while (seen.empty() && entry < 6) {
            ++entry;
            turn(direction * 144, c.rpm);
            seen = resultsNow();
        }
        EXPECT_EQ(entry, c.stopEntry) << c.direction << " " << c.rotations;
        EXPECT_EQ(seen, std::vector<std::string>{id + c.ended});
        speed.value = 0;
    }
}

// An entry the drive takes only after the shaft has passed the window (a fast shaft, a busy
// thread) is no stop there: the shaft goes round once more and stops at the next entry.
TEST_F(CPositionControllerTest, AWindowTheShaftHasAlreadyLeftIsNoStop)
{
    start();
    position.moveTo(100);
    const std::string id = move("USC_NeedleStopTop", false, 1, 1, 300);
    ASSERT_EQ(resultsNow(), std::vector<std::string>{id + " 1 0 0"});
    turn(43, 20);
    speed.value = 20;
    forward.value = 1;
    // Into the window [0, 7] and out of it before the drive, busy meanwhile, sees the entry.
    onUms([&] { position.turnBy(10); });
    settle();
    EXPECT_TRUE(resultsNow().empty());
    turn(143, 20);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{id + " 0 4294967295 0"});
}

TEST_F(CPositionControllerTest, AContinuousRunRampsByItsRotationsAndAStopEndsIt)
{
    start();
    // No party takes part in the before-start confirmation: the start completes on its own.
    const std::string run = move("", false, 1, 20, 300);
    advance(500ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " 1 2147483647 0"});
    // After the change of direction the drive ramps from 120 rpm in steps of 20 rpm.
    const std::vector<std::uint32_t> dac = dacWrites();
    const std::vector<std::uint32_t> ramp{6550, 7600, 8650};
    EXPECT_NE(std::search(dac.begin(), dac.end(), ramp.begin(), ramp.end()), dac.end());
    EXPECT_EQ(driveSpeed(), 300u);

    const std::string stop = move("STOP", false, 0, 0, 0);
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{run + " -1 2147483647 3", stop + " 0 0 0"}));
    EXPECT_EQ(driveSpeed(), 0u);
    tst.flush();
    EXPECT_EQ(driveStates->take(), (std::vector<std::string>{"1", "0"}));
}

TEST_F(CPositionControllerTest, EveryStartGateCanRefuseTheStart)
{
    start(false);
    // The security never reported itself armed.
    const std::string unarmed = move("", false, 1, 0, 300);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{unarmed + " -1 2147483647 5"});
    armSecurity();

    // Starts disabled: refused; a disable is answered 0 while the drive stands, 1 while it runs.
    auto& disabler = makeOn<UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender>(tst);
    auto& disableResults = makeOn<Recorder<UMSI::CMsgUMSDisableStartResult>>(
        tst, [](const UMSI::CMsgUMSDisableStartResult& m) { return std::to_string(m.getId()) + " " + std::to_string(m.getState()); });
    std::uint32_t disable = 0;
    tst.run([&] { disable = disabler.send(true); });
    const std::string disabled = move("", false, 1, 0, 300);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{disabled + " -1 0 4"});
    tst.run([&] { disabler.send(false); });
    const std::string run = move("", false, 1, 0, 300);
    advance(50ms);
    tst.run([&] { disable = disabler.send(true) * 1000 + disable; });
    settle();
    tst.flush();
    const std::vector<std::string> answers = disableResults.take();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].substr(answers[0].find(' ')), " 0");
    EXPECT_EQ(answers[1].substr(answers[1].find(' ')), " 1");
    tst.run([&] { disabler.send(false); });
    move("STOP", false, 0, 0, 0);
    advance(400ms);
    tst.flush();
    results->take();
    dacWrites();

    // A party that denies: the move ends without turning the motor.
    auto& denier = makeOn<Party>(tst, false);
    const std::string denied = move("", false, 1, 0, 300);
    answered(denier);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{denied + " -1 2147483647 8"});
    EXPECT_EQ(denier.asked, 1);
    for (std::uint32_t value : dacWrites()) EXPECT_EQ(value, 0u);
    destroyOn(tst, denier);

    // A party that confirms lets it start.
    auto& confirmer = makeOn<Party>(tst, true);
    const std::string confirmed = move("", false, 1, 0, 300);
    answered(confirmer);
    advance(50ms);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{confirmed + " 1 2147483647 0"});
    EXPECT_EQ(confirmer.asked, 1);
}

TEST_F(CPositionControllerTest, ADisableAfterTheMoveEndedFindsTheDriveStanding)
{
    start();
    auto& disabler = makeOn<UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender>(tst);
    auto& disableResults = makeOn<Recorder<UMSI::CMsgUMSDisableStartResult>>(
        tst, [](const UMSI::CMsgUMSDisableStartResult& m) { return std::to_string(m.getState()); });
    move("", false, 1, 0, 300);
    advance(50ms);
    move("STOP", false, 0, 0, 0);
    advance(400ms);
    tst.run([&] { disabler.send(true); });
    settle();
    tst.flush();
    EXPECT_EQ(disableResults.take(), std::vector<std::string>{"0"});
    tst.run([&] { disabler.send(false); });
}

TEST_F(CPositionControllerTest, SpeedLimitsAndTheSpeedDistanceTableCapTheSpeed)
{
    start();
    move("", false, 1, 0, 600);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 600u);
    // "Speed" caps at once; a lower limit of that name is no cap.
    limit("Speed", 300.0);
    EXPECT_EQ(driveSpeed(), 300u);
    EXPECT_EQ(dacWrites().back(), 16000u);
    limit("Speed", 450.0, true, false);
    EXPECT_EQ(driveSpeed(), 300u);
    limit("Speed", 0.0, false);
    advance(500ms);
    EXPECT_EQ(driveSpeed(), 600u);
    move("STOP", false, 0, 0, 0);
    advance(200ms);

    // "Acceleration" below 100 turns a start at once into a ramp of that step.
    limit("Acceleration", 20.0);
    dacWrites();
    move("", false, 1, 0, 300);
    advance(200ms);
    const std::vector<std::uint32_t> dac = dacWrites();
    ASSERT_GE(dac.size(), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(dac.begin(), dac.begin() + 3), (std::vector<std::uint32_t>{6550, 7600, 8650}));
    limit("Acceleration", 0.0, false);
    move("STOP", false, 0, 0, 0);
    advance(200ms);

    // On the last rotation toward a window the table caps the speed.
    onUms([&] { controller().getSpeedDistanceManager().setTable(std::vector<std::uint32_t>(144, 30)); });
    position.moveTo(100);
    move("USC_NeedleStopTop", false, 1, 1, 600);
    advance(100ms);
    EXPECT_EQ(driveSpeed(), 30u);
}

TEST_F(CPositionControllerTest, TheStopTestMeasuresToTheWindowsFarEdge)
{
    start();
    UMS::positionControlChannel().setLevel(TCSI::Level::Info);
    position.moveTo(100);
    move("USCT_BigWindow", false, 1, 1000, 10);
    struct Case {
        std::int32_t at;
        bool forward;
        const char* distance;
    };
    // "USCT_BigWindow" holds 128 to 23, over the wrap at 0.
    const Case cases[] = {
        {100, true, "distance=67"}, {130, true, "distance=37"},  {5, true, "distance=18"},
        {5, false, "distance=21"},  {130, false, "distance=2"},
    };
    for (const Case& c : cases) {
        position.position = c.at;
        speed.value = 10;
        forward.value = c.forward ? 1 : 0;
        lines.clear();
        onUms([&] { controller().testPositionSpeed(); });
        const std::vector<std::string> seen = linesOf("UMS_CPositionControl", "testPositionSpeed: distance=");
        ASSERT_EQ(seen.size(), 1u) << c.at;
        EXPECT_EQ(seen[0].substr(std::string("testPositionSpeed: ").size(), std::string(c.distance).size()), c.distance)
            << c.at << " " << c.forward;
    }
    EXPECT_TRUE(linesOf("UMS_CPositionControl", "distance calculation wrong").empty());
    UMS::positionControlChannel().resetLevel();
}

TEST_F(CPositionControllerTest, AnExceptionRunsTheShaftSlowlyToItsStopWindow)
{
    start();
    exceptions();
    position.moveTo(50);
    const std::string run = move("", false, 1, 0, 600);
    advance(500ms);
    tst.flush();
    results->take();
    // Neither a warning nor an informative exception stops anything.
    for (std::int32_t severity : {EXMI::Warning, 3}) raise(new EXMI::CQEL_HwError("not for the drive", severity));
    // Exceptions reach their handlers through the exception manager's thread.
    ASSERT_TRUE(exceptions().waitFor(2));
    advance(50ms);
    EXPECT_EQ(driveSpeed(), 600u);

    // An error (a fatal one would also stop the system).
    raise(new EXMI::CQEL_HwError("stop it", EXMI::Error));
    ASSERT_TRUE(testing_support::eventually([&] {
        bool running = false;
        onUms([&] { running = controller().isIn(UMS::CPositionController::kException); });
        return running;
    }));
    EXPECT_EQ(driveSpeed(), 100u);
    // A request meanwhile only replaces the old one.
    const std::string later = move("USC_NeedleStopBottom", false, 1, 0, 300);
    EXPECT_EQ(resultsNow(), std::vector<std::string>{run + " -1 2147483647 3"});
    EXPECT_EQ(driveSpeed(), 100u);
    // The stop window "UMS_ExceptionStop" (0 to 11): 151 rpm is too fast to stop, 150 rpm is not.
    turn(144 - 50 + 2, 151);
    EXPECT_TRUE(resultsNow().empty());
    turn(144, 150);
    // The later request was never evaluated: its rotations are still those it came with.
    EXPECT_EQ(resultsNow(), std::vector<std::string>{later + " -1 0 6"});
    EXPECT_EQ(driveSpeed(), 0u);
    onUms([&] { EXPECT_TRUE(controller().isIn(UMS::CPositionController::kWaitForCommand)); });
}

TEST_F(CPositionControllerTest, AFatalErrorStopsTheMoveAndLetsTheSecurityGo)
{
    start();
    auto& requests = makeOn<Recorder<USSI::CMsgUSSSet>>(
        tst, [](const USSI::CMsgUSSSet& m) { return std::to_string(m.getActivate()); });
    const std::string run = move("", false, 1, 0, 300);
    advance(400ms);
    onUms([&] { ums->onFatalError(); });
    EXPECT_EQ(resultsNow(), (std::vector<std::string>{run + " 1 2147483647 0", run + " -1 2147483647 6"}));
    EXPECT_EQ(dacWrites().back(), 0u);
    tst.flush();
    EXPECT_EQ(requests.take(), (std::vector<std::string>{"1", "0"}));
}

// Direction 0 goes the shorter way to the window, forward when both ways are equal:
// "PFP_Clearance" (120 to 20) lies 50 forward and 50 back from 70.
TEST_F(CPositionControllerTest, DirectionZeroTakesTheShorterWayAndForwardOnATie)
{
    start();
    const std::pair<std::int32_t, std::int32_t> cases[] = {{69, -1}, {70, 1}, {71, 1}};
    for (const auto& entry : cases) {
        const std::int32_t at = entry.first;
        const std::int32_t direction = entry.second;
        position.moveTo(at);
        const std::string id = move("PFP_Clearance", false, 0, 0, 100);
        onUms([&] { EXPECT_EQ(controller().getCommand().direction, direction) << "from " << at; });
        move("STOP", false, 0, 0, 0);
        speed.value = 0;
        advance(400ms);
        tst.flush();
        results->take();
    }
}

// At the last entry the shaft stops when it runs at most 10 % above the table's speed.
TEST_F(CPositionControllerTest, TheLastEntryStopsAShaftUpToTenPercentAboveTheTableSpeed)
{
    start();
    onUms([&] { controller().getSpeedDistanceManager().setTable(std::vector<std::uint32_t>(144, 200)); });
    const std::pair<std::int32_t, int> cases[] = {{200, 1}, {220, 1}, {221, 2}};
    for (const auto& [rpm, stopEntry] : cases) {
        position.moveTo(100);
        const std::string id = move("USC_NeedleStopTop", false, 1, 1, 300);
        ASSERT_EQ(resultsNow(), std::vector<std::string>{id + " 1 0 0"});
        int entry = 0;
        std::vector<std::string> seen;
        while (seen.empty() && entry < 4) {
            ++entry;
            turn(144, rpm);
            seen = resultsNow();
        }
        EXPECT_EQ(entry, stopEntry) << rpm << " rpm";
        speed.value = 0;
        advance(400ms);
        tst.flush();
        results->take();
    }
}
