// The thread-tension handler on the emulated stepper: its configuration, the calibration that
// ends at the remembered target, tension moves with the approach from below, the tension
// codes, the direct moves within the unit range, the minimum tension, the strategies, and
// requests from outside that it refuses. On a stepper whose motions end when the test says:
// the calibrate step's confirmation and a tension set while the stepper moves.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "machine/TTAVX1/CTension2StepperKZ.h"
#include "machine/TTAVX1/Parameters.h"
#include "messaging/MSGI/CMsgValue.h"

using namespace tension_testing;
using TTAVX1::CTTAHandler;

namespace {

using Reports = std::vector<std::string>;

// Tests call the handler on its own thread or send it messages, let everything settle, and then
// compare the reports it gave with the steps the stepper reached. A report reads "position/tension
// state", with -1 while no tension code is on. Taking the reports empties the list, so each
// comparison covers what happened since the previous one. Derived fixtures change the
// configuration or the stepper before the handler is made, because makeHandler() is where both are
// picked up. The mapping used here gives 200 steps a unit up to 4.0 and 400 above.
class TTAHandlerTest : public TensionTest {
protected:
    // Made, configured and calibrated at 0; the reports so far dropped.
    void ready()
    {
        ASSERT_TRUE(makeHandler());
        ASSERT_TRUE(calibrate());
        states->take();
    }
    // A tension for the handler, as the dynamic tension gives it.
    bool setTension(double tension, double offset = 0.0)
    {
        bool applied = false;
        // The handler is entered on its own thread. The answer says whether the tension was taken
        // at once, which is not the same as the stepper having arrived.
        tta.run([&] { applied = handler->setTension(tension, offset); });
        // Without this wait the reports of the move could still be on their way when a test takes
        // them.
        settle();
        return applied;
    }
    // The name changes with parameter 670 and with the strategy message, so it is asked afresh for
    // each check.
    std::string strategy() { return handler->getCurrentStrategy()->getStrategyName(); }
};

}  // namespace

TEST_F(TTAHandlerTest, ReadsItsConfigurationAndTheSetAndReportsTheRangeWithoutAPosition)
{
    ASSERT_TRUE(makeHandler());
    // The dash stands for a position that is not known yet: until the calibration has run against
    // the stop, the handler has no reference to count steps from.
    EXPECT_EQ(states->take(), Reports{"-/-1"});
    EXPECT_EQ(states->range(), std::make_pair(0, 3200));
    EXPECT_EQ(TTAVX1::lastLong(428), 800) << "the set TTA serves its parameters";
    EXPECT_EQ(strategy(), "Static");
    EXPECT_FALSE(handler->isCalibrated());
}

TEST_F(TTAHandlerTest, ARequestBeforeTheCalibrationOnlyRemembersItsTargetAndTheCalibrationEndsThere)
{
    ASSERT_TRUE(makeHandler());
    states->take();
    // The answer is true although nothing moves: the target is stored and waits for the
    // calibration.
    EXPECT_TRUE(setTension(2.5));
    EXPECT_EQ(states->take(), Reports{});
    EXPECT_EQ(stepperSteps(), 640) << "not moved";
    // 2.5 × 200 steps = 500. The target is kept in steps, not as a tension.
    EXPECT_EQ(handler->getTarget(), 500);
    // Down against the stop (0), then up to the target.
    EXPECT_TRUE(calibrate());
    // A single report: the way down to the stop is not reported, just the arrival at the
    // remembered target.
    EXPECT_EQ(states->take(), Reports{"500/-1"});
    EXPECT_EQ(stepperSteps(), 500);
    EXPECT_TRUE(handler->isCalibrated());
}

TEST_F(TTAHandlerTest, ATargetBelowIsApproachedFromBelowOneAboveInOneMove)
{
    ready();
    EXPECT_TRUE(setTension(2.5));
    EXPECT_EQ(states->take(), Reports{"500/-1"});
    EXPECT_TRUE(setTension(1.5));
    // The way down overshoots by the hysteresis of 32 steps and comes back up: 300 - 32 = 268,
    // then 300. The final move therefore has the same direction as one from a lower tension, and
    // each part gives its own report.
    EXPECT_EQ(states->take(), (Reports{"268/-1", "300/-1"}));
    EXPECT_EQ(stepperSteps(), 300);
    EXPECT_TRUE(setTension(2.5));
    EXPECT_EQ(states->take(), Reports{"500/-1"});
    // The same tension again: only the report.
    EXPECT_TRUE(setTension(2.5));
    EXPECT_EQ(states->take(), Reports{"500/-1"});
    // Above the break point at 4.0 the line is twice as steep; offsets count in steps too.
    EXPECT_TRUE(setTension(5.0, 0.5));
    // 5.0 + 0.5 = 5.5 lies 1.5 units above the break point: 800 + 1.5 × 400 = 1400.
    EXPECT_EQ(states->take(), Reports{"1400/-1"});
    EXPECT_EQ(stepperSteps(), 1400);
}

TEST_F(TTAHandlerTest, TheIntermediateStepOfTheApproachStaysInTheUnitRange)
{
    ready();
    EXPECT_TRUE(setTension(0.5));
    EXPECT_TRUE(setTension(0.1));
    // 0.1 is 20 steps, and 20 - 32 would be -12. The intermediate step is held at the lower end of
    // the range, 0, before the stepper goes up to 20.
    EXPECT_EQ(states->take(), (Reports{"100/-1", "0/-1", "20/-1"}));
}

namespace {

class TTAHandlerWithoutHysteresisTest : public TTAHandlerTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, so that the handler is configured with it from the
        // start.
        handlerConfig.hysteresis = 0;
        TTAHandlerTest::SetUp();
    }
};

}  // namespace

TEST_F(TTAHandlerWithoutHysteresisTest, ATargetBelowIsReachedInOneMove)
{
    ready();
    EXPECT_TRUE(setTension(2.5));
    EXPECT_TRUE(setTension(1.5));
    // The same two tensions as in the test with hysteresis, but the report 268 between them is
    // gone.
    EXPECT_EQ(states->take(), (Reports{"500/-1", "300/-1"}));
}

TEST_F(TTAHandlerTest, TheTensionCodesAndTheNoTensionModeReportTheirStates)
{
    ready();
    EXPECT_TRUE(setTension(2.5));
    states->take();
    // A message or call and the reports it has to cause. The rows share one handler and depend on
    // their order: a code set in one row is still on in the next.
    struct Row {
        std::function<void()> send;
        Reports reports;
    };
    // The tension 3.0 given during the no-tension mode shows up when the mode is reset: the
    // stepper goes to 3.0 × 200 = 600, not back to the 500 it came from. Code -1 likewise returns
    // to the remembered 600. The refused code 7 gives no report and leaves the earlier code in
    // place until the following -1 ends it.
    const Row rows[] = {
        {[&] { send<TTAI::CMsgTTASetNoTension>(); }, {"100/10"}},
        // While a mode is on, a new tension is remembered but not applied.
        {[&] { setTension(3.0); }, {"100/10"}},
        {[&] { send<TTAI::CMsgTTAResetNoTension>(); }, {"600/-1"}},
        {[&] { send<TTAI::CMsgTTASetTension>(std::int32_t(0)); }, {"100/0"}},
        {[&] { send<TTAI::CMsgTTASetTension>(std::int32_t(-1)); }, {"600/-1"}},
        // The mapping's value 10.0 as it is: the steps of the tension 1.0.
        {[&] { send<TTAI::CMsgTTASetTension>(std::int32_t(10)); }, {"200/10"}},
        // Not a tension code: refused.
        {[&] { send<TTAI::CMsgTTASetTension>(std::int32_t(7)); }, {}},
        {[&] { send<TTAI::CMsgTTASetTension>(std::int32_t(-1)); }, {"600/-1"}},
    };
    int row = 0;
    for (const Row& r : rows) {
        r.send();
        EXPECT_EQ(states->take(), r.reports) << "row " << row++;
    }
    // A refusal leaves no report, so the trace is the evidence that the message arrived and was
    // turned down.
    EXPECT_TRUE(wasTraced("TTAVX1", "CMsgTTASetTension refused: no tension state 7"));
}

TEST_F(TTAHandlerTest, DirectMovesStayInTheUnitRangeAndAMoveToThePositionOnlyReports)
{
    ready();
    struct Row {
        std::function<void()> send;
        const char* report;
        std::int32_t steps;
    };
    // Positions and tensions are limited after the conversion into steps: 12.0 maps to 800 + 8 ×
    // 400 = 4000 and ends at 3200. The second row asks for the position already reached and still
    // has to produce a report, since a sender may be waiting for one.
    const Row rows[] = {
        {[&] { send<TTAI::CMsgTTAStepperMoveToPosition>(std::int32_t(4000)); }, "3200/-1", 3200},
        {[&] { send<TTAI::CMsgTTAStepperMoveToPosition>(std::int32_t(3200)); }, "3200/-1", 3200},
        {[&] { send<TTAI::CMsgTTAStepperMoveToPosition>(std::int32_t(-5)); }, "0/-1", 0},
        {[&] { send<TTAI::CMsgTTAStepperMoveToTension>(1.5); }, "300/-1", 300},
        {[&] { send<TTAI::CMsgTTAStepperMoveToTension>(12.0); }, "3200/-1", 3200},
        // SRC_TTA_DEVICE_UNIT_RANGE_MIN, 0.
        {[&] { send<TTAI::CMsgTTAStepperMoveToRegulatorPosition>(); }, "0/-1", 0},
    };
    for (const Row& r : rows) {
        r.send();
        // Exactly one report for each message, so a move split into two parts would fail here.
        EXPECT_EQ(states->take(), Reports{r.report}) << r.report;
        EXPECT_EQ(stepperSteps(), r.steps) << r.report;
    }
}

TEST_F(TTAHandlerTest, ARequestedTensionBelowTheMinimumIsStoredAndAnnouncedAsTheMinimum)
{
    ready();
    // Parameter 511 holds the minimum and 300 the requested tension. The minimum has to be in
    // place before the request it is meant to raise.
    request(511, new PARI::CVariant(2.0F));
    request(300, new PARI::CVariant(1.0F));
    EXPECT_EQ(TTAVX1::lastNumber(300), 2.0);
    // The stored value is checked as well as the announced one: both have to carry the raised
    // tension, or the screens and the handler would work with different numbers.
    EXPECT_EQ(handler->getParameterSet().getParameter(300)->getValue(PARI::CParameter::Temp, true)->getFloat(), 2.0F);
    // A long from a PC tool is raised as well; above the minimum it passes.
    request(300, new PARI::CVariant(std::int32_t(1)));
    EXPECT_EQ(TTAVX1::lastNumber(300), 2.0);
    request(300, new PARI::CVariant(3.5F));
    EXPECT_EQ(TTAVX1::lastNumber(300), 3.5);
    // The handler applies the minimum to every tension it is given.
    EXPECT_TRUE(setTension(1.0));
    // 1.0 is raised to the minimum of 2.0, which is 2.0 × 200 = 400 steps. This path does not go
    // through parameter 300.
    EXPECT_EQ(states->take(), Reports{"400/-1"});
}

TEST_F(TTAHandlerTest, AStrategyOfAnotherNameIsTakenAnUnknownOneGoesBackToTheDynamicSwitch)
{
    ready();
    send<TTAI::CMsgTTAStepperStrategy>(std::string("Calibrate"));
    EXPECT_EQ(strategy(), "Calibrate");
    // An unknown name does not keep the previous strategy. The choice falls back to parameter 670:
    // "Static" while it is off, "Dynamic" once it is on.
    send<TTAI::CMsgTTAStepperStrategy>(std::string("NoSuchStrategy"));
    EXPECT_EQ(strategy(), "Static");
    // Switching the dynamic tension on changes the strategy at once, without a strategy message.
    request(670, new PARI::CVariant(true));
    EXPECT_EQ(strategy(), "Dynamic");
    send<TTAI::CMsgTTAStepperStrategy>(std::string("Calibrate"));
    // The same unknown name as before, now with 670 on, so the fallback gives the other result.
    send<TTAI::CMsgTTAStepperStrategy>(std::string("NoSuchStrategy"));
    EXPECT_EQ(strategy(), "Dynamic");
    // Moves go on with the strategy chosen.
    EXPECT_TRUE(setTension(2.5));
    EXPECT_EQ(states->take(), Reports{"500/-1"});
}

TEST_F(TTAHandlerTest, TensionsTheMappingCannotConvertAreRefusedWithAWarning)
{
    ready();
    // Both reference tensions are 5.0, so no line can be drawn through the two points and every
    // conversion fails. The mapping is swapped on the handler's thread after the calibration,
    // which needed a working one.
    tta.run([&] { handler->setMapping(new TTAVX1::CTension2StepperKZ({5.0, 5.0, 0, 100})); });
    send<TTAI::CMsgTTAStepperMoveToTension>(3.0);
    send<TTAI::CMsgTTASetTension>(std::int32_t(10));
    EXPECT_FALSE(setTension(3.0));
    EXPECT_EQ(states->take(), Reports{});
    // The message carries 3.0 and the trace says 30: the handler passes the mapping tenfold
    // values. This is also why tension code 10 stands for the tension 1.0 elsewhere.
    EXPECT_TRUE(wasTraced("TTAVX1", "CMsgTTAStepperMoveToTension refused: the tension mapping cannot convert 30"));
    EXPECT_TRUE(wasTraced("TTAVX1", "CMsgTTASetTension 10 refused"));
    // Still at 0, where the calibration left it: none of the three refused requests moved the
    // stepper.
    EXPECT_EQ(stepperSteps(), 0);
}

TEST_F(TTAHandlerTest, TheCalibrationOverrunCorrectsThePosition)
{
    ready();
    send<MSGI::CMsgValue>(std::string("TTACalibrationOverrun"), 12.7);
    // The overrun is taken off the position and its fraction is dropped: 0 - 12 = -12. The
    // handler's count is corrected here without a move or a report.
    EXPECT_EQ(handler->getPosition(), -12);
    // The message type is shared by many values, so the handler has to go by the name and ignore
    // this one.
    send<MSGI::CMsgValue>(std::string("v_SomethingElse"), 3.0);
    EXPECT_EQ(handler->getPosition(), -12);
    send<TTAI::CMsgTTAStepperMoveToPosition>(std::int32_t(0));
    // The count is back at 0 after a normal move, so a corrected position below the range does not
    // block later ones.
    EXPECT_EQ(states->take(), Reports{"0/-1"});
}

namespace {

// What the configuration holds, and what the handler then says.
struct BadConfiguration {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    // May be null when the configuration stays as it is; SetUp checks before calling it.
    std::function<void(HandlerConfig&)> change;
    bool stored;
    // An empty string means that no particular trace is expected. It must not be null, because the
    // test looks at its first character.
    const char* trace;
};

class TTAHandlerConfigurationTest : public TTAHandlerTest, public testing::WithParamInterface<BadConfiguration> {
protected:
    void SetUp() override
    {
        // Both the change and the stored flag have to take effect before the base SetUp puts the
        // configuration in place.
        if (GetParam().change) GetParam().change(handlerConfig);
        storeHandler = GetParam().stored;
        TTAHandlerTest::SetUp();
    }
};

}  // namespace

TEST_P(TTAHandlerConfigurationTest, AConfigurationThatCannotWorkIsNotRead)
{
    EXPECT_FALSE(makeHandler());
    if (*GetParam().trace != '\0') {
        // On a failure this prints the traces that did come, which shows what the handler refused
        // instead.
        EXPECT_TRUE(wasTraced("TTAVX1", GetParam().trace)) << testing::PrintToString(traced("TTAVX1"));
    }
    // The configuration's step fails, the process goes on; nothing moves.
    EXPECT_EQ(states->take(), Reports{});
    if (!GetParam().stored) {
        EXPECT_FALSE(TTAVX1::lastLong(428).has_value()) << "the set is not loaded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Handler, TTAHandlerConfigurationTest,
    testing::Values(
        BadConfiguration{"NotStored", nullptr, false, ""},
        BadConfiguration{"NoCalibrateStrategy",
                         [](HandlerConfig& c) {
                             // If the name were not in the text, find would return npos and
                             // replace would throw std::out_of_range, so the case cannot run
                             // unnoticed with intact strategies.
                             const std::string name = "<StrategyName>Calibrate</StrategyName>";
                             c.strategies.replace(c.strategies.find(name), name.size(), "<StrategyName>Calibration</StrategyName>");
                         },
                         true, "StepperRampStrategies need"},
        BadConfiguration{"UnknownMapping",
                         [](HandlerConfig& c) {
                             c.mapping = "<Tension2StepperPosition v=\"Tension2StepperCurve\">\n</Tension2StepperPosition>\n";
                         },
                         true, "Unknown tension mapping class: Tension2StepperCurve"},
        BadConfiguration{"EqualCalibrationTensions", [](HandlerConfig& c) { c.mapping = threePoint("40.0"); }, true,
                         "Tension2StepperPosition refused: CalibrationTensionLow equals CalibrationTensionHigh"}),
    [](const testing::TestParamInfo<BadConfiguration>& info) { return info.param.name; });

namespace {

class TTAHandlerWithoutStepperTest : public TTAHandlerTest {
protected:
    void SetUp() override
    {
        // With this flag the base fixture leaves the stepper point unregistered, and the lookup by
        // name in makeHandler() fails.
        withStepper = false;
        TTAHandlerTest::SetUp();
    }
};

}  // namespace

TEST_F(TTAHandlerWithoutStepperTest, WithoutTheStepperPointNothingMovesAndTheCalibrationFails)
{
    EXPECT_FALSE(makeHandler());
    EXPECT_TRUE(wasTraced("TTAVX1", "No stepper stThreadTension"));
    EXPECT_FALSE(calibrate());
    send<TTAI::CMsgTTAStepperMoveToPosition>(std::int32_t(100));
    // Nothing was taken before, so this covers the whole test: the one report gives position 0 and
    // not the requested 100.
    EXPECT_EQ(states->take(), Reports{"0/-1"});
}

namespace {

// A stepper whose prepared motions run when the test ends them.
class HeldStepper : public IOPI::IStepper {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    // The same range as the emulated stepper, so the positions match those of the other tests.
    std::int32_t getRangeMax() override { return 3200; }
    std::int32_t getRangeMin() override { return 0; }
    // Records the distance and accepts it. Distances are relative: a move from 500 to 700 is
    // prepared as 200.
    bool doPrepareMotion(std::int32_t quarterSteps, std::int32_t) override
    {
        std::lock_guard lock(m_mutex);
        m_prepared.push_back(quarterSteps);
        return true;
    }
    // Accepts the motion but does not complete it; the callback is kept until finish() calls it.
    // The handler's thread comes in here while the test's thread uses finish() and prepared(),
    // hence the lock.
    bool doExecuteMotion(IOPI::IInterruptCB* callback) override
    {
        std::lock_guard lock(m_mutex);
        m_running = callback;
        return true;
    }
    void setMotionStrategy(IOPI::CStepperRampStrategyRef) override {}
    // Ends the running motion; false when none runs.
    bool finish()
    {
        IOPI::IInterruptCB* running = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Cleared before the callback runs, so a motion started from within the callback is
            // not wiped out afterwards.
            running = std::exchange(m_running, nullptr);
        }
        // Called without the lock: the callback may lead straight to the next doExecuteMotion,
        // which takes the same mutex and would block for good.
        if (running != nullptr) running->onInterrupt();
        return running != nullptr;
    }
    std::vector<std::int32_t> prepared()
    {
        std::lock_guard lock(m_mutex);
        // Hands the list over and leaves it empty, so a later call shows just the motions prepared
        // since.
        return std::exchange(m_prepared, {});
    }

private:
    std::mutex m_mutex;
    // Not owned. Null while no motion is running.
    IOPI::IInterruptCB* m_running = nullptr;
    std::vector<std::int32_t> m_prepared;
};

class TTAHandlerHeldTest : public TTAHandlerTest {
protected:
    void SetUp() override
    {
        // The name has to stay free for the held stepper, which is registered below and must be
        // there before makeHandler() looks it up.
        withStepper = false;
        TTAHandlerTest::SetUp();
        IOPI::IIOPointMGR::getInstance()->registerIOPoint("stThreadTension", &stepper);
    }
    // Ends the running motion and lets the handler take it.
    bool finish()
    {
        const bool ended = stepper.finish();
        settle();
        return ended;
    }

    HeldStepper stepper;
};

}  // namespace

TEST_F(TTAHandlerHeldTest, TheCalibrateStepIsConfirmedOnlyWhenTheCompositeCommandHasFinished)
{
    ASSERT_TRUE(makeHandler());
    CountingManager manager;
    {
        // The block lets go of the test's own token, so the manager's count does not hang on a
        // reference held here.
        SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&manager));
        tta.run([&] { handler->startCalibration(token); });
    }
    settle();
    // Down by 3400 steps, 200 more than the whole range, so the stop is reached from any position.
    // The move to the target is not prepared until this one has ended.
    EXPECT_EQ(stepper.prepared(), std::vector<std::int32_t>{-3400});
    EXPECT_EQ(manager.done, 0) << "the calibration runs";
    ASSERT_TRUE(finish());
    EXPECT_EQ(manager.done, 0) << "the move to the target runs";
    ASSERT_TRUE(finish());
    EXPECT_EQ(manager.done, 1);
    EXPECT_EQ(manager.failed, 0);
    EXPECT_EQ(states->take(), (Reports{"-/-1", "0/-1"}));
}

TEST_F(TTAHandlerHeldTest, ATensionSetWhileTheStepperMovesIsAppliedButAnsweredFalse)
{
    ASSERT_TRUE(makeHandler());
    tta.run([&] { handler->calibrate(); });
    settle();
    ASSERT_TRUE(finish());
    ASSERT_TRUE(finish());
    // Drops the motions and, below, the reports of the calibration, so that the final checks cover
    // just the three tensions.
    stepper.prepared();
    states->take();
    EXPECT_TRUE(setTension(2.5));
    // True from setTension means that the move was started; the stepper is still on its way.
    EXPECT_TRUE(handler->isMoving());
    EXPECT_FALSE(setTension(3.0));
    EXPECT_FALSE(setTension(3.5)) << "merged into the waiting move";
    // Ends the move to 500, which starts the waiting one. The next call ends that, and the third
    // finds nothing running.
    ASSERT_TRUE(finish());
    ASSERT_TRUE(finish());
    EXPECT_FALSE(finish());
    // Two motions for three tensions: 500, then 200 on to 3.5 × 200 = 700. The 600 of the tension
    // 3.0 was replaced while it waited.
    EXPECT_EQ(stepper.prepared(), (std::vector<std::int32_t>{500, 200}));
    EXPECT_EQ(states->take(), (Reports{"500/-1", "700/-1"}));
    EXPECT_FALSE(handler->isMoving());
}

// A calibration whose motion never ends is ended as failed by the runner's supervision (its
// calculated time, about ten seconds, and 200 ms).
TEST_F(TTAHandlerHeldTest, ACalibrationThatDoesNotEndFailsTheCalibrateStep)
{
    ASSERT_TRUE(makeHandler());
    CountingManager manager;
    {
        SYMI::CConfirmationTokenPtr token(new SYMI::CConfirmationToken(&manager));
        tta.run([&] { handler->startCalibration(token); });
    }
    settle();
    // A step of 10 is 100 ms, so 150 rounds cover 15 s, well past the supervision's limit. The
    // loop stops as soon as the failure is counted.
    for (int i = 0; i < 150 && manager.failed == 0; ++i) {
        step(10);
        settle();
    }
    EXPECT_EQ(manager.failed, 1);
    EXPECT_EQ(manager.done, 0);
    // The handler must not stay in the moving state, although the stepper never reported an end;
    // otherwise later tensions would go on waiting.
    EXPECT_FALSE(handler->isMoving());
}
