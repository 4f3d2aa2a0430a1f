// The calibration of the thread tension against a gauge on the emulated stepper: the regulator
// in the sub-mode "CalibrateThreadTension", started and confirmed as the service screens do,
// fed by a gauge that reads the emulated tension discs 10 g too high, so that every point has
// to be regulated; the ends of a run (success with its save, the time-outs, the interrupts);
// the gain table, the history cut and the points' parameters.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "interfaces/AODI/AudioOutputMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/SRCI/ServiceTestInterface.h"
#include "machine/TTAVX1/CCalibrationPoint.h"
#include "machine/TTAVX1/CRegulation.h"
#include "machine/TTAVX1/CTensionCalibration.h"
#include "machine/TTAVX1/CTensionCalibrationApp.h"
#include "machine/TTAVX1/Parameters.h"
#include "machine/TTAVX1/Registrations.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "parameters/PARI/ParameterRequestMessages.h"

using namespace tension_testing;

namespace {

// These tests close a control loop: the gauge function computes grams from the stepper's present
// steps, the reading goes out as parameter 633, and the regulator moves the stepper in answer. A
// run needs a fixed order: enter the sub-mode, send the start command for the burn-in, then
// confirm. The configuration is written as a file from the structures below and read back by the
// calibration object. Results are seen through announced parameters, traces, and a probe that
// collects the outgoing messages as text.
struct Point {
    double grams;
    // The parameter that holds the point's steps, both where the run starts and where the result
    // goes; the field below names the one for the grams measured there.
    const char* steps;
    const char* gram;
};

struct CalibrationConfig {
    std::int32_t stableCounter = 5;
    // Counted in watchdog ticks. With 0 a run ends at its first tick.
    std::int32_t stableTimeoutCounter = 60;
    std::int32_t averageFilterLength = 20;
    // The order matters: the burn-in stands at the last point, while the run begins with the
    // first.
    std::vector<Point> points = {{50.0, "SRC_TTA_LOWER_TENSION_STEPS", "SRC_TTA_LOWER_TENSION_MEASURED"},
                                 {100.0, "SRC_TTA_HIGHER_TENSION_STEPS", "SRC_TTA_HIGHER_TENSION_MEASURED"}};
};

// Builds the configuration document. Both gain lines are flat, so the gain is 2 for errors up to
// 10 g and 3 from there to 1000 g.
std::string calibrationText(const CalibrationConfig& c)
{
    std::string text = "<root>\n<TensionCalibration ID=\"1\" VERSION=\"0\">\n<Regulation v=\"CRegulation\">\n<Timer>1000</Timer>\n"
                       "<KpLines v=\"CKpLineCollection\">\n<Lines>\n"
                       "<Element v=\"CKpLine\"><BeginX>0.0</BeginX><EndX>10.0</EndX><Slope>0.0</Slope><Offset>2.0</Offset></Element>\n"
                       "<Element v=\"CKpLine\"><BeginX>10.0</BeginX><EndX>1000.0</EndX><Slope>0.0</Slope><Offset>3.0</Offset></Element>\n"
                       "</Lines>\n</KpLines>\n<StableCounter>" +
                       std::to_string(c.stableCounter) + "</StableCounter>\n<StableTimeoutCounter>" +
                       std::to_string(c.stableTimeoutCounter) + "</StableTimeoutCounter>\n<AverageFilterLength>" +
                       std::to_string(c.averageFilterLength) +
                       "</AverageFilterLength>\n</Regulation>\n<CalibrationPoints v=\"CCalibrationPointCollection\">\n<Points>\n";
    for (const Point& p : c.points) {
        text += "<Element v=\"CCalibrationPoint\"><Point>" + std::to_string(p.grams) + "</Point><ParamSteps>" + p.steps +
                "</ParamSteps><ParamGram>" + p.gram + "</ParamGram><StepsAbsTollerance>0.5</StepsAbsTollerance></Element>\n";
    }
    return text + "</Points>\n</CalibrationPoints>\n</TensionCalibration>\n</root>\n";
}

// What the regulator tells the service screens and the loudspeaker.
class RunProbe : public SRCI::CMsgSRCTestResponse::CMsgSRCTestResponseReceiver,
                 public PARI::CMsgPARSaveParameterSettings::CMsgPARSaveParameterSettingsReceiver,
                 public AODI::CMsgAODStartPlayingWaveFile::CMsgAODStartPlayingWaveFileReceiver,
                 public Seen {
public:
    // Each message becomes a short text such as "response 3", so a test can look for it in one
    // list whatever its type.
    void receive(const SRCI::CMsgSRCTestResponse& m) override { add("response " + std::to_string(m.getResponse())); }
    void receive(const PARI::CMsgPARSaveParameterSettings&) override { add("save"); }
    void receive(const AODI::CMsgAODStartPlayingWaveFile& m) override
    {
        add("sound " + std::to_string(m.getSoundEnum()) + " " + std::to_string(m.getRepeat()));
    }
};

class TensionCalibrationTest : public TensionTest {
protected:
    void SetUp() override
    {
        // Comes before readConfiguration(), which creates objects from the class names in the
        // document.
        TTAVX1::registerTTAVX1Classes();
        // Parameters 673 and 674 take the measured grams of the two points. They have to be in the
        // list before the base SetUp works through it.
        parameters.push_back({673, "0.0", "1000.0", "0.0"});
        parameters.push_back({674, "0.0", "1000.0", "0.0"});
        TensionTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The regulator's progress traces are below the warning level and would not be recorded
        // otherwise. TearDown sets the level back, since the channel is shared by the whole
        // process.
        TTAVX1::traceChannel().setLevel(TCSI::Level::Info);
        // Created on the thread that is to receive the messages, and destroyed on the same one in
        // TearDown.
        tst.run([this] { probe = std::make_unique<RunProbe>(); });
        ASSERT_TRUE(makeHandler());
        ASSERT_TRUE(calibrate());
        tta.run([this] {
            calibration = std::make_unique<TTAVX1::CTensionCalibration>(tta.thread);
            calibration->create();
            loaded = calibration->readConfiguration();
            calibration->start();
        });
        // Checked out here because an ASSERT inside the lambda would leave just the lambda.
        ASSERT_TRUE(loaded);
        // Points into the configuration owned by the calibration, so it is valid until TearDown
        // resets that object.
        regulation = calibration->getConfiguration()->getRegulation();
    }
    void TearDown() override
    {
        // Each object goes on the thread it was made on, and before the base class takes the
        // threads down.
        tta.run([this] { calibration.reset(); });
        tst.run([this] { probe.reset(); });
        // The last mode is remembered process-wide; the next test would otherwise begin in the
        // sub-mode this one left behind.
        MACI::CMsgMACSystemModeChanged::resetCurrentSystemMode();
        TTAVX1::traceChannel().setLevel(TCSI::Level::Warning);
        TensionTest::TearDown();
    }
    void addMoreManagers() override
    {
        // The file has to exist before SetUp calls readConfiguration().
        testing_support::writeFile(root / "TensionCalibration1.xml", calibrationText(config));
    }

    // 110 is the sub-mode in which the regulator listens; the tests use 111 to leave it.
    void enterSubMode(std::int32_t subMode = 110) { send<MACI::CMsgMACSystemModeChanged>(std::int32_t(2), subMode); }
    // The service screens' start: burn-in, then the user's confirmation.
    void startRun()
    {
        enterSubMode();
        // Command 0 starts the burn-in, and response 1 then starts the run. The command has no
        // effect outside the sub-mode, so the mode comes first.
        send<SRCI::CMsgSRCTestCommand>(std::int32_t(0));
        send<SRCI::CMsgSRCTestResponse>(std::int32_t(1));
    }
    // The gauge: the emulated discs' tension in grams (25 g a unit), 10 g too high.
    double gauge()
    {
        // 320 steps make one turn. At 320 steps the smaller branch is 1.6, giving 25 × 1.6 + 10 =
        // 50 g; at 720 steps, 2.25 turns, it is 3.6, giving 100 g. The two branches meet at 800
        // steps.
        const double turns = stepperSteps() / 320.0;
        return 25.0 * std::min(1.6 * turns, 0.8 * turns + 2.0) + 10.0;
    }
    void measure(double grams) { request(633, new PARI::CVariant(static_cast<float>(grams))); }
    // Feeds gauge readings until the run has a result; the number of readings.
    int feedUntilEnded(int most = 2000)
    {
        int readings = 0;
        // The bound keeps a run that never settles from hanging the test; callers then find that
        // the state is not kEnded.
        while (readings < most && !regulation->isIn(TTAVX1::CRegulation::kEnded)) {
            // The gauge is read anew each time, so every reading contains the stepper's answer to
            // the one before.
            measure(gauge());
            ++readings;
        }
        return readings;
    }
    // Ticks of the regulator's watchdog (1000 ms each), each taken before the next.
    void watchdogTicks(int n)
    {
        for (int i = 0; i < n; ++i) {
            step(100);
            settle();
        }
    }
    // 1 is success, 2 an interrupt, 3 the control time-out and 4 the lost gauge. -1 means that
    // nothing was announced yet.
    std::int32_t result() { return TTAVX1::lastLong(506).value_or(-1); }
    std::vector<std::string> runEvents() { return probe->take(); }
    bool saw(const std::vector<std::string>& events, const std::string& event)
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    CalibrationConfig config;
    std::unique_ptr<TTAVX1::CTensionCalibration> calibration;
    TTAVX1::CRegulation* regulation = nullptr;
    std::unique_ptr<RunProbe> probe;
    bool loaded = false;
};

}  // namespace

TEST_F(TensionCalibrationTest, TwoPointsConvergeOnTheGaugeAndTheResultIsSaved)
{
    enterSubMode();
    send<SRCI::CMsgSRCTestCommand>(std::int32_t(0));
    EXPECT_EQ(stepperSteps(), 800) << "the burn-in stands at the last point's stored steps";
    EXPECT_TRUE(regulation->isIn(TTAVX1::CRegulation::kBurnIn));
    EXPECT_FALSE(regulation->isRunning());
    send<SRCI::CMsgSRCTestResponse>(std::int32_t(1));
    EXPECT_EQ(stepperSteps(), 400) << "the run starts at the first point";
    EXPECT_TRUE(regulation->isRunning());
    // At the stored 400 steps the gauge shows 25 × 2.0 + 10 = 60 g for a 50 g point, so the
    // regulator has real work to do.
    const int readings = feedUntilEnded();
    ASSERT_TRUE(regulation->isIn(TTAVX1::CRegulation::kEnded)) << readings << " readings";
    EXPECT_EQ(result(), 1);
    // 50 g at the tension 1.6 (320 steps), 100 g at 3.6 (720 steps); within 1 g of the gauge.
    EXPECT_NEAR(TTAVX1::lastNumber(427).value_or(0), 320, 8);
    // In this part of the curve 8 steps make 1 g, so the first point may be off by 1 g and this
    // one by 2 g.
    EXPECT_NEAR(TTAVX1::lastNumber(428).value_or(0), 720, 16);
    EXPECT_NEAR(TTAVX1::lastNumber(673).value_or(0), 50.0, 1.0);
    EXPECT_NEAR(TTAVX1::lastNumber(674).value_or(0), 100.0, 1.0);
    const std::vector<std::string> events = runEvents();
    EXPECT_TRUE(saw(events, "save"));
    EXPECT_TRUE(saw(events, "response 3"));
    EXPECT_TRUE(saw(events, "sound 1 200"));
    EXPECT_EQ(stepperSteps(), 0) << "the stepper goes to 0 at the end";
    EXPECT_TRUE(wasTraced("TTAVX1", "TTACalibration steps stable buffer values: "));
}

TEST_F(TensionCalibrationTest, ARunThatIsCutShortSavesNothingAndReportsWhy)
{
    struct Row {
        const char* name;
        std::function<void()> cut;
        std::int32_t result;
        const char* text;
    };
    // The last two rows share result 2 and differ in the trace, so the text is needed to tell them
    // apart. The first row waits one tick more than the five without a reading, because the
    // readings fed before belong to the first tick.
    const Row rows[] = {
        {"no gauge reading for 5 ticks", [this] { watchdogTicks(1 + 5); }, 4,
         "FAILED! Communication timeout to sensor!"},
        {"the user cancels", [this] { send<SRCI::CMsgSRCTestResponse>(std::int32_t(4)); }, 2,
         "FAILED! User interrupt!"},
        {"the sub-mode is left", [this] { enterSubMode(111); }, 2,
         "FAILED! Calibration sub-mode left!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startRun();
        // Enough readings to be in the middle of a run, and too few to finish it.
        for (int i = 0; i < 30; ++i) measure(gauge());
        // Drops the events of the start, so the checks below see just what the cut caused.
        runEvents();
        row.cut();
        settle();
        EXPECT_EQ(result(), row.result);
        EXPECT_TRUE(wasTraced("TTAVX1", row.text));
        const std::vector<std::string> events = runEvents();
        EXPECT_FALSE(saw(events, "save"));
        EXPECT_TRUE(saw(events, "response 4"));
        EXPECT_TRUE(saw(events, "sound 1 2000"));
        EXPECT_FALSE(regulation->isRunning());
        // Back to the start for the next row: out of the sub-mode, then in again.
        enterSubMode(111);
        EXPECT_TRUE(regulation->isIn(TTAVX1::CRegulation::kInactive));
    }
}

TEST_F(TensionCalibrationTest, OnlyTheSubModeFeedsTheRegulatorAndAStartNeedsItAgain)
{
    send<SRCI::CMsgSRCTestCommand>(std::int32_t(0));
    EXPECT_TRUE(regulation->isIn(TTAVX1::CRegulation::kInactive)) << "no start outside the sub-mode";
    startRun();
    // Which of the two states it is depends on whether the handler has already answered the first
    // move.
    ASSERT_TRUE(regulation->isIn(TTAVX1::CRegulation::kWaitTTAAnswer) || regulation->isIn(TTAVX1::CRegulation::kReadCurrentValues));
    send<SRCI::CMsgSRCTestCommand>(std::int32_t(0));
    EXPECT_TRUE(regulation->isRunning()) << "a second start during a run changes nothing";
    feedUntilEnded();
    ASSERT_EQ(result(), 1);
    send<SRCI::CMsgSRCTestCommand>(std::int32_t(0));
    EXPECT_TRUE(regulation->isIn(TTAVX1::CRegulation::kEnded)) << "a new run needs the sub-mode again";
    enterSubMode(111);
    const std::int32_t before = stepperSteps();
    // 80 g would be far off either point, so a regulator that still listened would move the
    // stepper.
    measure(80.0);
    EXPECT_EQ(stepperSteps(), before);
    tta.run([&] { EXPECT_FALSE(calibration->getApplication()->isRegulatorActive()); });
}

TEST_F(TensionCalibrationTest, AControlTimeoutOfZeroTicksEndsTheRunAtTheFirstTick)
{
    // Changed on the regulator's thread and before the start, so the run works with the new limit
    // from its first tick.
    tta.run([&] { regulation->settings().stableTimeoutCounter = 0; });
    startRun();
    // Readings have arrived before the tick, so the result must be 3 for the control time-out and
    // not 4 for a silent gauge.
    for (int i = 0; i < 5; ++i) measure(gauge());
    watchdogTicks(1);
    EXPECT_EQ(result(), 3);
    EXPECT_TRUE(wasTraced("TTAVX1", "FAILED! Control timeout!"));
}

TEST_F(TensionCalibrationTest, TheGainComesFromTheFirstLineThatCoversTheErrorAndFromTheLastOutsideAll)
{
    tta.run([&] {
        TTAVX1::CKpLineCollection& lines = regulation->getKpLines();
        // Removes the lines from the configuration; the search goes in the order of adding, so
        // leftovers would answer first.
        lines.clear();
        lines.add(new TTAVX1::CKpLine(0.0, 10.0, 0.0, 2.0));
        lines.add(new TTAVX1::CKpLine(10.0, 20.0, 0.1, 1.0));
        EXPECT_EQ(regulation->gainFor(0.0), 2.0);
        EXPECT_EQ(regulation->gainFor(10.0), 2.0) << "a shared bound belongs to the earlier line";
        // Slope times error plus offset: 0.1 × 20 + 1 = 3.
        EXPECT_EQ(regulation->gainFor(20.0), 3.0);
        // No line covers 30, so the last one is extended: 0.1 × 30 + 1 = 4. A warning goes to the
        // trace.
        EXPECT_EQ(regulation->gainFor(30.0), 4.0);
    });
    EXPECT_TRUE(wasTraced("TTAVX1", " is not in range! Guessed Kp: ")) << ::testing::PrintToString(traced("TTAVX1"));
}

TEST_F(TensionCalibrationTest, TheHistoriesAreCutBackTo99ValuesAndAnnounced)
{
    // The history is reached through the class, not through an object, and so outlives the run and
    // the test.
    std::vector<double>& errors = TTAVX1::CRegulation::history(414);
    // Filled beyond the limit by hand; reaching 100 values through readings would take a much
    // longer run.
    errors.assign(100, 1.0);
    startRun();
    for (int i = 0; i < 20; ++i) measure(gauge());
    EXPECT_EQ(errors.size(), 99U);
    const MMU::CRcPtrConst<PARI::CParameter> announced = PARI::CMsgPARParameterChanged::getLastParameter(414);
    ASSERT_FALSE(announced.isNull());
    EXPECT_EQ(announced->getValue(PARI::CParameter::Default, false)->getDoubleVector().size(), 99U);
    // Emptied because the next test in this process would otherwise start with these values.
    for (std::int32_t id : {414, 415, 416, 435}) TTAVX1::CRegulation::history(id).clear();
}

TEST_F(TensionCalibrationTest, APointReadsItsPositionFromItsStepsParameter)
{
    TTAVX1::CCalibrationPointCollection none;
    // An index outside the collection gives a null pointer, for an empty collection as well as for
    // a negative number.
    EXPECT_EQ(none.at(0), nullptr);
    EXPECT_EQ(none.at(-1), nullptr);
    TTAVX1::CCalibrationPoint point(50.0, "SRC_TTA_LOWER_TENSION_STEPS", "SRC_TTA_LOWER_TENSION_MEASURED", 0.5);
    // No announcement of its own yet: the value and the range come from the fixture's parameter
    // set.
    EXPECT_EQ(point.getStepsValue(), 400);
    EXPECT_EQ(point.getStepsMax(), 3200);
    announce(427, new PARI::CVariant(std::int32_t(333)));
    EXPECT_EQ(point.getStepsValue(), 333);
    EXPECT_EQ(point.getStepsMax(), 0) << "an announcement without a range";
}

TEST(CalibrationPointTest, AnUnknownParameterNameIsRefusedBeforeUseAndFatalInUse)
{
    TTAVX1::CCalibrationPoint unknown(50.0, "NO_SUCH_PARAMETER", "SRC_TTA_LOWER_TENSION_MEASURED", 0.5);
    EXPECT_FALSE(unknown.namesAreKnown());
    // Runs in a child process, so the abort does not end the test program. The empty pattern
    // accepts any output.
    EXPECT_DEATH(unknown.getParamStepsId(), "");
}

TEST_F(TensionCalibrationTest, APointTakesTheDefaultOfItsStepsAnnouncementNotItsTemp)
{
    TTAVX1::CCalibrationPoint point(50.0, "SRC_TTA_LOWER_TENSION_STEPS", "SRC_TTA_LOWER_TENSION_MEASURED", 0.5);
    MMU::CRcPtr<PARI::CParameter> steps(new PARI::CParameter(427, new PARI::CVariant(std::int32_t(333))));
    // A second, different value in the same parameter: 333 is the default, 500 the temporary one.
    // Reading the wrong one would show up as 500.
    steps->setTemp(new PARI::CVariant(std::int32_t(500)));
    tst.run([&] { requests->CMsgPARParameterChangedSender::send(steps); });
    settle();
    EXPECT_EQ(point.getStepsValue(), 333);
}
