// Sewing in the running program: qel --headless on the shipped data makes the sewing run
// control at start-up; a PC tool presses the emulated pedal or the start/stop key, the shaft runs
// at the asked speed, and the stop leaves the needle in the needle-stop window. The tool
// follows the road's messages through the gateway and reads the shaft back with scripts.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "SewingRoad.h"

namespace {

using namespace sewing_road;

constexpr int kTopStart = 0, kTopStop = 7;
constexpr int kBottomStart = 72, kBottomStop = 79;

class QelSewingTest : public SewingRoad {
protected:
    // Presses the pedal to raw 140 after it has rested: the whole start up to the run report.
    void pedalStart()
    {
        ASSERT_TRUE(setItem("FootControlSensor", 140)) << qel->output();
        EXPECT_NE(next("CMsgUSSState", {"Active"}, "Active=1"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
        // (1200 - 5) x 49 / 100 + 5 rpm, at the shipped speed limit of 1200.
        EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName= SoftStop=0 Direction=1 Rotations=1 Speed=590")
            << qel->output();
        EXPECT_NE(next("CMsgUSSSet", {"Activate"}, "Activate=1"), "") << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State", "Left"}, "State=1 Left=2147483647"), "") << qel->output();
        EXPECT_NE(next("CMsgUMSDriveState", {"State"}, "State=1"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
    }
    // Lets the pedal go: the stop in the window, the answer, the run report, the security let go.
    void pedalStop(const std::string& window)
    {
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=0 Value=0"), "") << qel->output();
        EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=" + window + " SoftStop=0 Direction=1 Rotations=1 Speed=25")
            << qel->output();
        EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=8"), "") << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
        EXPECT_NE(next("CMsgUSSSet", {"Activate"}, "Activate=0"), "") << qel->output();
    }
    // The shaft stands in the window now and 1 s later, the position parameter agreeing (2.5
    // degrees a count).
    void expectStandingIn(int start, int stop)
    {
        // The shaft's coasting ends within a few emulator ticks of the drive's result.
        std::vector<std::string> commands = {shaft_scripts::wait(300)};
        for (const std::string& c : readShaft("0")) commands.push_back(c);
        commands.push_back(shaft_scripts::wait(1000));
        for (const std::string& c : readShaft("1")) commands.push_back(c);
        const std::string answer = run(commands);
        ASSERT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        const int at = static_cast<int>(valueOf(answer, "at0"));
        EXPECT_TRUE(inWindow(at, start, stop)) << at;
        EXPECT_EQ(valueOf(answer, "at1"), at);
        EXPECT_EQ(valueOf(answer, "speed0"), 0.0);
        EXPECT_EQ(valueOf(answer, "speed1"), 0.0);
        EXPECT_NEAR(valueOf(answer, "degrees1"), at * 2.5, 2.5) << answer;
    }
    // The stitch counter's total, as the machine last announced it.
    double stitchesTotal()
    {
        const std::string answer = run({shaft_scripts::parameterToVariable("QEL_STITCHES_TOTAL", "stitches")});
        EXPECT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        return valueOf(answer, "stitches");
    }
    // The parameter 39 as a script reads it: 1 needle up, 0 down.
    double needleStopIsUp()
    {
        const std::string answer = run({shaft_scripts::parameterToVariable("SEW_NEEDLE_STOP_POSITION_IS_UP", "up")});
        EXPECT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        return valueOf(answer, "up");
    }
    // The DAC values the drive wrote since the text last appeared in the output.
    std::vector<int> dacWritesAfter(std::size_t from) const
    {
        std::vector<int> values;
        std::istringstream lines(qel->output().substr(from));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find("AusgangsSpannung: ");
            if (at != std::string::npos) values.push_back(std::stoi(line.substr(at + 18)));
        }
        return values;
    }
    // Sets the item while the shaft runs: the block with its cause stops the run, and the next
    // start is refused.
    void blockAndRefuse(const std::string& item, double value, const std::string& cause)
    {
        ASSERT_NO_FATAL_FAILURE(startSewing());
        drop();
        ASSERT_NO_FATAL_FAILURE(pedalStart());
        ASSERT_TRUE(setItem(item, value));
        EXPECT_TRUE(qel->waitForOutput("Main Motor Blocked: " + cause, 10s)) << qel->output();
        EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0", 10s), "") << qel->output();
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        std::this_thread::sleep_for(1000ms);
        drop();
        ASSERT_TRUE(setItem("FootControlSensor", 140));
        EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
        EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
        EXPECT_TRUE(none("CMsgUSCState", {"Started"}, "Started=1", 1s));
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        shutDown({"Main Motor Blocked"});
    }
};

}  // namespace

// The guide's recipe on the shipped machine as it is: a regulated seam with the sensor foot
// plugged in (the pedal down while the fabric moves), then the foot unplugged through its item,
// the machine back in Sewing by itself, and a plain seam with the pedal. The stitch counter
// counts both.
TEST_F(QelSewingTest, TheGuideSewsWithTheSensorFootAndWithoutItAndTheStitchesAreCounted)
{
    ASSERT_NO_FATAL_FAILURE(startAsShipped("USC=4,ASL=4", {}, "MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing"));
    ASSERT_TRUE(qel->waitForOutput(" KmtFootIsAvailable ", 30s)) << qel->output();
    const auto stitches = [&] {
        const std::string answer = run({shaft_scripts::parameterToVariable("QEL_STITCHES_TOTAL", "stitches")});
        EXPECT_TRUE(shaft_scripts::succeeded(answer)) << answer;
        return valueOf(answer, "stitches");
    };
    const double before = stitches();
    // With the foot: the pedal, then the fabric moves under the foot; a start while the foot is
    // read out is refused, so the pedal is pressed again.
    bool running = false;
    for (int attempt = 0; attempt < 5 && !running; ++attempt) {
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        std::this_thread::sleep_for(1000ms);
        ASSERT_TRUE(setItem("FootControlSensor", 140));
        running = qel->waitForOutput("kmtSewing::startingMeasurement", 5s);
    }
    ASSERT_TRUE(running) << qel->output();
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(setItem("FabricPositionX", 0.5 * i));
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    ASSERT_TRUE(qel->waitForOutput("stoppedSewingWithKmt CommandDone", 20s)) << qel->output();
    std::this_thread::sleep_for(500ms);
    const double regulated = stitches();
    EXPECT_GT(regulated, before) << qel->output();
    // Unplugged: said once, and the machine changes to Sewing, where the pedal sews plainly.
    const std::size_t unplugged = qel->output().size();
    ASSERT_TRUE(setItem("SensorFootConnected", 0));
    ASSERT_TRUE(qel->waitForOutput("MAIN/Info/Default> mode Sewing::Default", 60s)) << qel->output().substr(unplugged);
    ASSERT_TRUE(qel->waitForOutput("Start USC", 10s)) << qel->output().substr(unplugged);
    std::this_thread::sleep_for(1000ms);
    drop();
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(pedalStart());
    std::this_thread::sleep_until(pressed + 2000ms);
    ASSERT_NO_FATAL_FAILURE(pedalStop("USC_NeedleStopTop"));
    const auto ran = std::chrono::steady_clock::now() - pressed;
    ASSERT_NO_FATAL_FAILURE(expectStandingIn(kTopStart, kTopStop));
    // 590 rpm for about two seconds: some twenty stitches, never more than the time allows.
    const double plain = stitches() - regulated;
    EXPECT_GE(plain, 10) << qel->output().substr(unplugged);
    EXPECT_LE(plain, std::chrono::duration<double>(ran).count() * 590 / 60 + 2);
    const std::string after = qel->output().substr(unplugged);
    const std::string absent = "ASL/Warning/Default> the sensor foot does not answer (uartKmt)";
    EXPECT_NE(after.find(absent), std::string::npos) << after;
    EXPECT_EQ(after.find(absent, after.find(absent) + 1), std::string::npos) << after;
    shutDown();
}

// The guide's steps, 20 times: each start at 49 %, every other run at full pedal, each stop
// from wherever the shaft happens to be after a random run time, each in the needle-up window.
TEST_F(QelSewingTest, ThePedalRunsTheShaftAndLettingGoStopsItWithTheNeedleUp)
{
    ASSERT_NO_FATAL_FAILURE(startSewing());
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> runMs(100, 700);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        drop();
        ASSERT_NO_FATAL_FAILURE(pedalStart());
        if (run % 2 == 1) {
            ASSERT_TRUE(setItem("FootControlSensor", 175));
            EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=3 Value=100"), "") << qel->output();
            EXPECT_NE(next("CMsgUMSMoveToWindow", {"WindowName", "Speed"}, "WindowName= Speed=1200"), "") << qel->output();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(runMs(random)));
        ASSERT_NO_FATAL_FAILURE(pedalStop("USC_NeedleStopTop"));
        // The stand of one second also lets the pedal rest the 500 ms it must before the next start.
        ASSERT_NO_FATAL_FAILURE(expectStandingIn(kTopStart, kTopStop));
    }
    EXPECT_NE(next("CMsgUSSState", {"Active"}, "Active=0"), "") << qel->output();
    shutDown();
}

// Parameter 39 chooses the window; holding the kickback key for 2 s inverts it, and inverting
// it again brings the needle back up.
TEST_F(QelSewingTest, HoldingTheKickbackKeyTogglesBetweenNeedleUpAndNeedleDown)
{
    ASSERT_NO_FATAL_FAILURE(startSewing());
    ASSERT_EQ(needleStopIsUp(), 1.0);
    const struct {
        double up;
        const char* window;
        int start, stop;
    } turns[] = {{0.0, "USC_NeedleStopBottom", kBottomStart, kBottomStop}, {1.0, "USC_NeedleStopTop", kTopStart, kTopStop}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.window);
        // The key waits for an armed security, which the key's own sense line arms.
        ASSERT_TRUE(setItem("SCKeySenseActive", 1));
        ASSERT_TRUE(virtualFunction(30));
        EXPECT_NE(next("CMsgMSSToggleStopPosition", {}, "", 6s), "") << qel->output();
        ASSERT_TRUE(virtualFunction(31));
        ASSERT_TRUE(setItem("SCKeySenseActive", 0));
        for (int i = 0; i < 50 && needleStopIsUp() != turn.up; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_EQ(needleStopIsUp(), turn.up);
        // The key's kickback has ended and the security has let go.
        EXPECT_NE(next("CMsgUSSState", {"Active"}, "Active=0", 10s), "") << qel->output();
        std::this_thread::sleep_for(700ms);
        drop();
        ASSERT_NO_FATAL_FAILURE(pedalStart());
        ASSERT_NO_FATAL_FAILURE(pedalStop(turn.window));
        ASSERT_NO_FATAL_FAILURE(expectStandingIn(turn.start, turn.stop));
    }
    shutDown();
}

// Without a limit the start writes the speed in one step (the first start changes the
// direction before, at DAC 0); under an "Acceleration" limit of 20 it ramps from 120 rpm in
// steps of 20 rpm (52.5 DAC steps an rpm) every 20 ms.
TEST_F(QelSewingTest, AnAccelerationLimitRampsTheStartAndWithoutItTheSpeedComesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4,UMS_CDrive=4"));
    const auto dac = [](int rpm) { return ((rpm - 100) * 525 + 55000) / 10; };
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        if (limited) {
            // The limit holds for 2.5 s, long enough for the start and its ramp.
            const std::string limit = element(
                "CCmdCCVLimit", attribute("Name", text("Acceleration")) + attribute("Value", "20") + attribute("Max", "1") +
                                    shaft_scripts::composite("CommandLimit", {shaft_scripts::wait(2500)}));
            ASSERT_TRUE(client.sendMessage(kScripts, spd_testing::scriptRequest(shaft_scripts::script({limit}))));
            std::this_thread::sleep_for(200ms);
        }
        const std::size_t from = qel->output().size();
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(pedalStart());
        std::this_thread::sleep_until(pressed + 1500ms);
        std::vector<int> written = dacWritesAfter(from);
        written.erase(std::remove(written.begin(), written.end(), 0), written.end());
        ASSERT_FALSE(written.empty()) << qel->output().substr(from);
        EXPECT_EQ(written.back(), dac(590));
        if (limited) {
            EXPECT_EQ(written.front(), dac(120)) << qel->output().substr(from);
            // (590 - 120) / 20 steps after the first, none more than 20 rpm.
            EXPECT_GE(written.size(), 24u) << qel->output().substr(from);
            for (std::size_t i = 1; i < written.size(); ++i) {
                EXPECT_GT(written[i], written[i - 1]);
                EXPECT_LE(written[i] - written[i - 1], dac(120) - dac(100)) << qel->output().substr(from);
            }
            const std::string ended = answer(10s);
            EXPECT_TRUE(shaft_scripts::succeeded(ended)) << ended;
        } else {
            EXPECT_EQ(written.size(), 1u) << qel->output().substr(from);
        }
        ASSERT_NO_FATAL_FAILURE(pedalStop("USC_NeedleStopTop"));
        ASSERT_NO_FATAL_FAILURE(expectStandingIn(kTopStart, kTopStop));
    }
    shutDown();
}

// A start set that is not fulfilled answers 1 and then 0, and the motor gets no speed.
TEST_F(QelSewingTest, AStartSetThatFailsRefusesTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4,UMS_CDrive=4", [](const fs::path& data) {
        addCondition(data, "SWC_KMTMode", "False");
    }));
    const std::size_t from = qel->output().size();
    ASSERT_TRUE(setItem("FootControlSensor", 140));
    EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
    EXPECT_TRUE(none("CMsgUMSMoveToWindow", {"WindowName"}, "WindowName=", 1s));
    for (const int value : dacWritesAfter(from)) EXPECT_EQ(value, 0);
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    shutDown();
}

// A start the drive refuses (a tool has disabled it) is answered with 0.
TEST_F(QelSewingTest, ADisabledDriveRefusesTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startSewing());
    const auto disable = [&](bool on) {
        return request(std::string("<CMsgUMSDisableStart ID=\"0 \" VERSION=\"0 \"><Set>") + (on ? "1" : "0") +
                       "</Set></CMsgUMSDisableStart>");
    };
    const std::string reply = disable(true);
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(setItem("FootControlSensor", 140));
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=1"), "") << qel->output();
    EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=-1 Reason=4"), "") << qel->output();
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
    EXPECT_TRUE(none("CMsgUSCState", {"Started"}, "Started=1", 1s));
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    ASSERT_EQ(disable(false).rfind("OK", 0), 0u);
    shutDown();
}

// Without the pedal's sense line the security never arms, and the sensor holds the press back.
TEST_F(QelSewingTest, APedalWithoutItsSenseLineAsksForNothing)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4", [](const fs::path& data) {
        const fs::path file = data / "ExpressionNamespace1.xml";
        std::string content = testing_support::readFile(file);
        const std::size_t point = content.find("<e><Key>diScActivationFootControl</Key>");
        ASSERT_NE(point, std::string::npos);
        const std::string from = "<Value>aiFootControl</Value>";
        const std::size_t at = content.find(from, point);
        ASSERT_NE(at, std::string::npos);
        content.replace(at, from.size(), "<Value>LCDRearSense</Value>");
        testing_support::writeFile(file, content);
    }));
    ASSERT_TRUE(setItem("FootControlSensor", 140));
    // The sensor's own stop when it first sees the foot control may come late on a slow
    // machine; no start may come.
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (auto left = 2000ms; left > 0ms;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())) {
        const std::string set = next("CMsgMSSSet", {"State"}, "", left);
        if (set.empty()) break;
        EXPECT_EQ(set, "State=0") << qel->output();
    }
    EXPECT_TRUE(none("CMsgUSSState", {"Active"}, "Active=1", 1s));
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    shutDown();
}

// A run condition violated while sewing stops at once in the wide window as a soft stop, then,
// after 500 ms, the shaft moves on slowly to the needle-up window. The run set is the start
// set here, so its later results are told apart from the start check's.
TEST_F(QelSewingTest, AViolatedRunConditionStopsInTheWideWindowAndPositionsSlowly)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4", [](const fs::path& data) {
        addCondition(data, "SWC_KMTMode", "UpperFeedDeactivated");
    }));
    ASSERT_TRUE(shaft_scripts::succeeded(run({announceBool("QEL_UPPER_FEED_IS_ACTIVATED", false)})));
    std::this_thread::sleep_for(700ms);
    drop();
    ASSERT_NO_FATAL_FAILURE(pedalStart());
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(shaft_scripts::succeeded(run({announceBool("QEL_UPPER_FEED_IS_ACTIVATED", true)})));
    EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=USCT_BigWindow SoftStop=1 Direction=0 Rotations=0 Speed=25")
        << qel->output();
    EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=5"), "") << qel->output();
    const auto softStop = std::chrono::steady_clock::now();
    EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=USC_NeedleStopTop SoftStop=0 Direction=0 Rotations=0 Speed=55")
        << qel->output();
    EXPECT_GE(std::chrono::steady_clock::now() - softStop, 400ms);
    EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=0 Reason=0"), "") << qel->output();
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
    ASSERT_NO_FATAL_FAILURE(expectStandingIn(kTopStart, kTopStop));
    ASSERT_TRUE(setItem("FootControlSensor", 0));
    shutDown();
}

// With the foot control unplugged, the start/stop key: its sense line arms the security (the
// display's function alone does not), held 2 s it starts at the slider's speed, pressed again
// it stops with the needle up, and the stitches are counted.
TEST_F(QelSewingTest, TheStartStopKeyStartsAfterItsHoldTimeAndStopsOnTheNextPress)
{
    ASSERT_NO_FATAL_FAILURE(startSewing());
    ASSERT_TRUE(setItem("FootControlSensorConnected", 0));
    std::this_thread::sleep_for(1000ms);
    drop();
    // The display's key alone: held back, nothing asked.
    ASSERT_TRUE(virtualFunction(32));
    EXPECT_TRUE(none("CMsgMSSSet", {"State"}, "", 3s)) << qel->output();
    ASSERT_TRUE(virtualFunction(33));

    const double before = stitchesTotal();
    ASSERT_TRUE(setItem("SCKeySenseActive", 1));
    ASSERT_TRUE(virtualFunction(32));
    EXPECT_NE(next("CMsgUSSState", {"Active"}, "Active=1"), "") << qel->output();
    const auto active = std::chrono::steady_clock::now();
    // The full slider: 100 %, the speed limit.
    EXPECT_EQ(next("CMsgMSSSet", {"State", "Value"}), "State=2 Value=100") << qel->output();
    EXPECT_GE(std::chrono::steady_clock::now() - active, 1900ms);
    EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName= SoftStop=0 Direction=1 Rotations=1 Speed=1200") << qel->output();
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
    ASSERT_TRUE(virtualFunction(33));
    ASSERT_TRUE(setItem("SCKeySenseActive", 0));
    std::this_thread::sleep_for(500ms);

    ASSERT_TRUE(virtualFunction(32));
    EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=0 Value=0"), "") << qel->output();
    EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName=USC_NeedleStopTop SoftStop=0 Direction=1 Rotations=1 Speed=25")
        << qel->output();
    EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=0"), "") << qel->output();
    ASSERT_TRUE(virtualFunction(33));
    ASSERT_NO_FATAL_FAILURE(expectStandingIn(kTopStart, kTopStop));
    // The key's seam is counted.
    EXPECT_GT(stitchesTotal(), before) << qel->output();
    shutDown();
}

// A security time-out not longer than the key's hold (the 2000 ms of both, as the objects come
// without data, is a race; 1500 ms here) has dropped the security by the time the start
// reaches the drive: refused (-1/5), answered 0.
TEST_F(QelSewingTest, ASecurityTimeOutNotLongerThanTheKeyHoldLosesTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startSewing("USC=4", [](const fs::path& data) {
        replaceIn(data / "USS_CUpperShaftSecurity1.xml", "<TimeOutUSS>3000 </TimeOutUSS>", "<TimeOutUSS>1500 </TimeOutUSS>");
    }));
    ASSERT_TRUE(setItem("FootControlSensorConnected", 0));
    std::this_thread::sleep_for(1000ms);
    drop();
    ASSERT_TRUE(setItem("SCKeySenseActive", 1));
    ASSERT_TRUE(virtualFunction(32));
    EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=2 Value=100"), "") << qel->output();
    EXPECT_NE(next("CMsgUMSResult", {"State", "Reason"}, "State=-1 Reason=5"), "") << qel->output();
    EXPECT_NE(next("CMsgMSSResult", {"State"}, "State=0"), "") << qel->output();
    EXPECT_TRUE(none("CMsgUSCState", {"Started"}, "Started=1", 1s));
    ASSERT_TRUE(virtualFunction(33));
    ASSERT_TRUE(setItem("SCKeySenseActive", 0));
    shutDown();
}

// In Service the pedal sews where the sub-mode has a run control: TestStartStopUnit from the
// shipped start in the stitch regulator. Default after the stitch regulator has none: the pedal
// arms the security and nothing starts. Default after Sewing/Default would keep the sewing run
// control, but the display's service main menu asks for Idle as soon as it shows, and Idle has
// none.
TEST_F(QelSewingTest, InServiceThePedalSewsWhereTheSubModeHasARunControl)
{
    const struct {
        bool sensorFoot;
        int subMode;
        const char* mode;
        bool sews;
    } cases[] = {{true, 82, "Service::TestStartStopUnit", true}, {false, 0, "Service::Idle", false}, {true, 0, "Service::Default", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + std::string(c.sensorFoot ? " from the stitch regulator" : " from Sewing"));
        if (c.sensorFoot) {
            ASSERT_TRUE(testing_support::storeEmulatorValue(registryFile, "SensorFootConnectedInput", 1));
            ASSERT_NO_FATAL_FAILURE(startAsShipped("USC=4", {}, "MAIN/Info/Default> mode StitchRegulator::StitchRegulatorKMTSewing"));
        } else {
            ASSERT_NO_FATAL_FAILURE(startSewing());
        }
        const auto changeTo = [&](int subMode) {
            const std::string reply = request("<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>2</RunMode><SubMode>" +
                                              std::to_string(subMode) + "</SubMode></CMsgMACChangeSystemMode>");
            EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        };
        changeTo(c.subMode);
        if (std::string(c.mode) == "Service::Idle") {
            // On a busy host the menu's request can come while the change to Default is still
            // under way, and the machine refuses it: then the tool asks for Idle itself.
            const char* refused = "Mode Change to Service::Idle is not possible while a mode-change is in progress";
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            std::string out = qel->output();
            while (out.find("mode Service::Idle") == std::string::npos && out.find(refused) == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(50ms);
                out = qel->output();
            }
            if (out.find("mode Service::Idle") == std::string::npos) changeTo(1);
        }
        ASSERT_TRUE(qel->waitForOutput(std::string("MAIN/Info/Default> mode ") + c.mode, 30s)) << qel->output();
        ASSERT_TRUE(setItem("FootControlSensor", 0));
        std::this_thread::sleep_for(1000ms);
        drop();
        ASSERT_TRUE(setItem("FootControlSensor", 140));
        EXPECT_NE(next("CMsgUSSState", {"Active"}, "Active=1"), "") << qel->output();
        if (c.sews) {
            EXPECT_NE(next("CMsgMSSSet", {"State", "Value"}, "State=1 Value=49"), "") << qel->output();
            EXPECT_EQ(next("CMsgUMSMoveToWindow", kMove), "WindowName= SoftStop=0 Direction=1 Rotations=1 Speed=590")
                << qel->output();
            EXPECT_NE(next("CMsgUSCState", {"Started"}, "Started=1"), "") << qel->output();
            ASSERT_NO_FATAL_FAILURE(pedalStop("USC_NeedleStopTop"));
        } else {
            EXPECT_TRUE(none("CMsgMSSSet", {"State"}, "", 2s)) << qel->output();
            EXPECT_TRUE(none("CMsgUSCState", {"Started"}, "Started=1", 1s));
            ASSERT_TRUE(setItem("FootControlSensor", 0));
        }
        shutDown();
        qel.reset();
        client.close();
    }
}

// A blocked shaft and an over-current each block the drive while it runs (the exception
// stop follows); the next start is refused.
TEST_F(QelSewingTest, ABlockedShaftBlocksTheDriveAndTheNextStartIsRefused)
{
    blockAndRefuse("ShaftBlocked", 1, "No Position Change");
}

TEST_F(QelSewingTest, AnOverCurrentBlocksTheDriveAndTheNextStartIsRefused)
{
    blockAndRefuse("MainMotorCurrent", 1192, "Current overflow or Overheat");
}
