// The presser-foot pressure subsystem on fake points: the stepper handler's conversions,
// calibration and moves, the position measurement's centring, lost steps, glitches and edge
// throttle, the control unit's nominal pressure and control kinds, the pressure statechart and
// the clearance condition.
#include "machine/PFPVX1/PresserFootTesting.h"

#include <thread>

#include "commands/CCV/CLastParameter.h"
#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "machine/PFPVX1/CPFPConditionController.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

namespace {

using namespace pfp_testing;
using PFPVX1::CPresserFootPressure;

class PresserFootSystemTest : public PresserFootTest {
protected:
    // Sends the changed parameter from the worker "TST" and returns once the foot's thread has had
    // its turn, so a test can check the effect straight away.
    void announce(std::int32_t id, PARI::CVariant* value)
    {
        tst.run([&] { parameters.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value))); });
        settlePfp();
    }
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender parameters;
};

TEST_F(PresserFootSystemTest, TheHandlerConvertsAroundTheCalibrationPosition)
{
    ASSERT_TRUE(startPfp()) << testing::PrintToString(lines.texts("PFPVX1")) << testing::PrintToString(lines.texts("PLA")) << testing::PrintToString(lines.texts("PARI"));
    onPfp([&] {
        // The zero step stands at 10.5 mm and one millimetre is 39.5 steps: 2 mm above it give 79
        // steps. For 10.4 mm the product is -3.95, which is cut to -3.
        EXPECT_EQ(handler().mmToSteps(12.5), 79);
        EXPECT_DOUBLE_EQ(handler().stepsToMm(79), 12.5);
        EXPECT_EQ(handler().mmToSteps(10.4), -3) << "truncated toward zero";
        EXPECT_EQ(handler().mmToSteps(1e12), INT32_MAX) << "far targets saturate";
    });
    // The changed parameter moves the reference from 10.5 to 10.0 mm. Handler and measurement must
    // take it over together, or the two would report different heights for the same foot.
    announce(333, new PARI::CVariant(11.0F));
    onPfp([&] { EXPECT_DOUBLE_EQ(handler().getCalibrationPositionMm(), 10.0); });
    onPfp([&] { EXPECT_DOUBLE_EQ(position().getZeroPosition(), 10.0) << "the measure's zero follows too"; });
}

TEST_F(PresserFootSystemTest, MovesWaitForTheCalibrationOffsetAndAreClampedAndReported)
{
    ASSERT_TRUE(startPfp());
    journal->take();
    onPfp([&] { handler().moveToSteps(-100); });
    settlePfp();
    EXPECT_EQ(stepper.motions, 0);
    EXPECT_TRUE(journal->take().empty()) << "nothing before the calibration";

    // The offset's arrival is what lets the handler accept moves. The request for -100 made before
    // it is dropped, not kept for later, as the motion count further down shows.
    sendValue("v_PFPCalibrationOffset", 12.7);
    onPfp([&] {
        std::int32_t steps = 0;
        EXPECT_TRUE(handler().getPositionSteps(steps));
        EXPECT_EQ(steps, -12) << "0 less the offset truncated toward zero";
        handler().moveToSteps(-12);
    });
    settlePfp();
    EXPECT_EQ(journal->take(), (std::vector<std::string>{"state -12/-"})) << "already there: reported at once";

    onPfp([&] {
        // The fake stepper ends its motion at once, but the end reaches the handler as an event.
        // This action still occupies the foot's thread, so the handler counts as moving and has no
        // position to give.
        handler().moveToSteps(-100);
        double mm = 0;
        EXPECT_FALSE(handler().getPositionMm(mm)) << "moving";
    });
    // While moving, the position is unknown and only the target is given; on arrival the target is
    // cleared. The final height is 10.5 - 100 / 39.5 = 7.968 mm.
    EXPECT_EQ(journalOf(4), (std::vector<std::string>{"374 none", "state -/-100", "state -100/-", "374 7.968"}));
    EXPECT_EQ(stepper.motions, 1);
    // The target is limited to -900 steps, which is 10.5 - 900 / 39.5 = -12.285 mm. The request is
    // still carried out and leaves one line in the log.
    onPfp([&] { handler().moveToSteps(-5000); });
    EXPECT_EQ(journalOf(4), (std::vector<std::string>{"374 none", "state -/-900", "state -900/-", "374 -12.285"}));
    EXPECT_EQ(linesOf("PFPVX1", "aPositionHS < myDeviceUnitRangeMin").size(), 1u);

    // A strategy name the ramps do not hold selects "Default".
    const IOPI::IStepperRampStrategy* standard = nullptr;
    // The strategies are told apart by address, so the default one is remembered here before any
    // other is selected.
    onPfp([&] { standard = handler().getMoveStrategy().get(); });
    tst.run([&] { PFPI::CMsgPFPStepperStrategy::CMsgPFPStepperStrategySender().send(std::string("Calibrate")); });
    settlePfp();
    // The strategy has to differ at this point; otherwise the return to the default after the
    // unknown name would prove nothing.
    onPfp([&] { EXPECT_NE(handler().getMoveStrategy().get(), standard); });
    tst.run([&] { PFPI::CMsgPFPStepperStrategy::CMsgPFPStepperStrategySender().send(std::string("Nope")); });
    settlePfp();
    onPfp([&] { EXPECT_EQ(handler().getMoveStrategy().get(), standard); });
}

TEST_F(PresserFootSystemTest, TheFirstRisingEdgeCentresTheCounterAndLaterEdgesAreChecked)
{
    ASSERT_TRUE(startPfp());
    exceptions();
    calibrate();
    journal->take();
    // The count is set before the edge is signalled, because the edge is what makes the foot take
    // the count as its reference.
    counter.value = 40;
    overlift.edge(1);
    settlePfp();
    onPfp([&] {
        EXPECT_TRUE(position().isCalibrated());
        // Centring shifts the count to the middle of the 8-bit range: 128 - 40 = 88. The position
        // at the edge is then the calibration position, 10.5 mm.
        EXPECT_EQ(position().getCounterOffset(), 88);
        double mm = 0;
        EXPECT_TRUE(position().getPositionMm(mm));
        EXPECT_DOUBLE_EQ(mm, 10.5);
        // Ten counts above the centre at -0.14 mm each: 10.5 - 1.4 = 9.1 mm.
        counter.value = 50;
        position().getPositionMm(mm);
        EXPECT_NEAR(mm, 9.1, 1e-9);
        counter.value = 200;
        // 200 + 88 = 288 exceeds 255, so 256 is taken off and 32 remains.
        EXPECT_EQ(position().wrapCount(200), 32) << "folded past the range";
    });
    EXPECT_TRUE(journal->take().empty()) << "the centring edge leaves the condition alone";

    struct Edge {
        std::int32_t raw;
        std::int32_t level;
    };
    overlift.edge(0);
    settlePfp();
    EXPECT_EQ(journal->take(), (std::vector<std::string>{"31 1"}));
    // The edge centred at 40 now comes at 45. Five counts, or 0.7 mm, are tolerated and nothing is
    // logged.
    counter.value = 45;
    overlift.edge(1);
    settlePfp();
    EXPECT_TRUE(linesOf("PFPVX1", "Lost Steps!").empty());
    overlift.edge(0);
    // Twenty counts from the centre are 2.8 mm, which is too much: the deviation is logged and
    // raised as an exception.
    counter.value = 60;
    overlift.edge(1);
    settlePfp();
    EXPECT_EQ(linesOf("PFPVX1", "Lost Steps! Deviation: ").size(), 1u);
    EXPECT_TRUE(testing_support::eventually([&] { return !exceptionTexts().empty(); }));
    EXPECT_EQ(exceptionTexts(), (std::vector<std::string>{"2 PresserFootPosition lost steps"}));

    // A second rising edge without a falling one, then a rising edge whose level is gone.
    overlift.edge(1);
    settlePfp();
    EXPECT_EQ(linesOf("PFPVX1", "Glitch on PresserfootOverlift HIGH signal").size(), 1u);
    onPfp([&] { EXPECT_TRUE(position().getOverliftState()); });
    onPfp([&] {
        // The level is changed without signalling an edge, and the rising event is built by hand.
        // Its claim then contradicts the input as read during processing, and the input's level
        // decides the state. The event stays the test's to delete.
        overlift.value = 0;
        auto* event = new PFPVX1::evPFPFootOverlift(60, true);
        position().processEvent(event);
        delete event;
        EXPECT_FALSE(position().getOverliftState());
    });
    EXPECT_EQ(linesOf("PFPVX1", "Glitch on PresserfootOverlift LOW signal").size(), 1u);

    sendValue("v_PFPMeasureFactor", -0.2);
    onPfp([&] { EXPECT_DOUBLE_EQ(position().getFactor(), -0.2); });

    // A reset value of 0 changes nothing; 1 lets the next rising edge centre again.
    sendValue("v_PFPCalibrationReset", 0);
    onPfp([&] { EXPECT_TRUE(position().isCalibrated()); });
    sendValue("v_PFPCalibrationReset", 1);
    onPfp([&] { EXPECT_FALSE(position().isCalibrated()); });
    // The new centring replaces the old offset of 88: 128 - 100 = 28.
    counter.value = 100;
    overlift.edge(1);
    settlePfp();
    onPfp([&] { EXPECT_EQ(position().getCounterOffset(), 28); });
}

TEST_F(PresserFootSystemTest, AStormOfEdgesFromAnotherThreadKeepsAtMost51EventsOutstanding)
{
    ASSERT_TRUE(startPfp());
    // Only the storm's thread writes this maximum, so reading it and then storing a higher value
    // needs no further locking.
    std::atomic<std::uint32_t> most{0};
    std::atomic<bool> holding{true};
    // The foot's thread is held, so that the events pile up.
    std::thread hold([&] { onPfp([&] { while (holding) std::this_thread::yield(); }); });
    std::thread storm([&] {
        // Far more edges than the limit, so that the count surely reaches it while nothing is
        // taken off the queue. The calls come from this thread, since the fake input signals its
        // edges on the caller's.
        for (int i = 0; i < 1000; ++i) {
            overlift.edge(i % 2);
            const std::uint32_t used = PFPVX1::evPFPFootOverlift::getPool().getUsedCount();
            if (used > most) most = used;
        }
    });
    storm.join();
    // The flag must fall before the join: the held action spins until then, and the join would not
    // return.
    holding = false;
    hold.join();
    settlePfp();
    // The upper bound shows that surplus edges are dropped, the lower one that the events really
    // piled up. After the queue is worked off, every event must be back in its pool.
    EXPECT_LE(most.load(), 51u);
    EXPECT_GE(most.load(), 50u);
    EXPECT_EQ(PFPVX1::evPFPFootOverlift::getPool().getUsedCount(), 0u);
    // The storm's condition-item messages took their pool below its low mark; a pool notes
    // that it has recovered at its next allocation, made here so that the next test does not
    // hear of it.
    MMU::CRcPtr<CCVI::CMsgCCVConditionItemStateChanged> settled(new CCVI::CMsgCCVConditionItemStateChanged(31, false, false));
}

TEST_F(PresserFootSystemTest, TheClearanceConditionFollowsTheOverliftAndTheStepper)
{
    ASSERT_TRUE(startPfp());
    calibrate();
    journal->take();
    onPfp([&] {
        PFPVX1::CPFPConditionController& condition = pressure().getConditionController();
        // The false overlift fulfils the condition and is journalled as "31 1". The true one that
        // follows cannot take it back yet, because the calibrated stepper stands at 0 steps, which
        // is 10.5 mm.
        condition.update(false);
        condition.update(true);  // the stepper above 0 mm: nothing
        handler().moveToSteps(-500);
    });
    settlePfp();
    // At -500 steps the stepper stands at 10.5 - 500 / 39.5, about -2.16 mm. Being below 0 mm, it
    // now lets the same update withdraw the condition.
    onPfp([&] { pressure().getConditionController().update(true); });
    settlePfp();
    std::vector<std::string> conditions;
    for (const std::string& entry : journal->take()) {
        // The move also journals stepper states and values of 374, so only entries that begin with
        // the condition's number are kept.
        if (entry.rfind("31 ", 0) == 0) conditions.push_back(entry);
    }
    EXPECT_EQ(conditions, (std::vector<std::string>{"31 1", "31 0"}));
}

TEST_F(PresserFootSystemTest, TheStatechartRegulatesFromTheSecondTickAfterTheControlIsSwitchedOn)
{
    ASSERT_TRUE(startPfp());
    calibrate();
    onPfp([&] { EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kPositionPresserFoot)); });
    tst.run([&] { PFPI::CMsgPFPControlUnit::CMsgPFPControlUnitSender().send(true); });
    settlePfp();
    onPfp([&] { EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kWait)); });
    // The motions so far are the baseline: the first tick must leave the count unchanged and the
    // second must raise it.
    const int before = stepper.motions;
    ticks(1);
    onPfp([&] { EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kControlPressure)); });
    EXPECT_EQ(stepper.motions, before) << "the first tick only leaves wait";
    ticks(1);
    EXPECT_TRUE(motionsReach(before + 1)) << "the second is the first control step";
    journal->take();
    ticks(3);
    EXPECT_GE(journalOf(2).size(), 2u) << "374 is published while regulating";
    // Regulation may still have a motion under way. It has to end before the count is taken below,
    // or a late motion would pass for an answer to the position request.
    EXPECT_TRUE(testing_support::eventually([&] {
        bool moving = true;
        onPfp([&] { moving = handler().isMoving(); });
        settlePfp();
        return !moving;
    }));
    journal->take();

    // In range: answered with the target, the stepper stays; out of range: the control ends.
    const int regulating = stepper.motions;
    tst.run([&] { PFPI::CMsgPFPStepperMoveToPosition::CMsgPFPStepperMoveToPositionSender().send(-300); });
    settlePfp();
    EXPECT_EQ(stepper.motions, regulating);
    EXPECT_EQ(journal->take(), (std::vector<std::string>{"state -300/-"}));
    // 20 steps lie above the upper end of the pressure range, which is 0, so this request leaves
    // regulation and really moves the stepper.
    tst.run([&] { PFPI::CMsgPFPStepperMoveToPosition::CMsgPFPStepperMoveToPositionSender().send(20); });
    EXPECT_TRUE(motionsReach(regulating + 1));
    onPfp([&] { EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kPositionPresserFoot)); });

    tst.run([&] { PFPI::CMsgPFPControlUnit::CMsgPFPControlUnitSender().send(false); });
    settlePfp();
    onPfp([&] {
        // Both ends belong to the range, from -896 to 0 steps. Its lower end lies four steps
        // inside the limit of -900 at which the handler clamps its moves.
        EXPECT_TRUE(pressure().isInPressureRange(0));
        EXPECT_TRUE(pressure().isInPressureRange(-500));
        EXPECT_TRUE(pressure().isInPressureRange(-896));
        EXPECT_FALSE(pressure().isInPressureRange(1));
        EXPECT_FALSE(pressure().isInPressureRange(-897));
    });
}

// The control unit with the default pressure range and an upper-feed offset of 60.
class ControlUnitTest : public PresserFootSystemTest {
protected:
    // Replaces the shipped control unit file before the manager reads its configuration. The
    // numbers expected in this suite follow from these values, so a change here changes them too.
    std::string controlUnitText() override
    {
        return "<root>\n<PFP_CPresserFootControlUnit ID=\"1\" VERSION=\"0\">\n<Enable>1 </Enable>\n"
               "<PressureSettings v=\"PFP_CPressureChanged\">\n<PressureMin>5000 </PressureMin>\n<PressureMax>22000 "
               "</PressureMax>\n</PressureSettings>\n<UpperFeedPressureOffset>60 </UpperFeedPressureOffset>\n"
               "<NewEbyFootPositionMm>7.5 </NewEbyFootPositionMm>\n</PFP_CPresserFootControlUnit>\n</root>\n";
    }
    // The active set belongs to the foot's thread, so its name is copied there and returned from
    // the copy.
    std::string active()
    {
        std::string name;
        onPfp([&] { name = controlUnit().getActiveSet()->getName(); });
        return name;
    }
};

TEST_F(ControlUnitTest, TheNominalPressureScalesThePercentageIntoTheRange)
{
    ASSERT_TRUE(startPfp());
    struct Case {
        std::int32_t percent;
        bool upperFeed;
        std::int32_t nominal;
    };
    // One percent is (22000 - 5000) / 100 = 170, so 50 gives 5000 + 8500 = 13500. Without the
    // upper feed, an announced 150 is scaled beyond the maximum. With it, 60 is added and the sum
    // is kept within -25..100: 50 becomes 110, then 100, giving 22000; -100 becomes -40, then -25,
    // giving 750.
    for (const Case& c : {Case{50, false, 13500}, Case{0, false, 5000}, Case{-25, false, 750}, Case{150, false, 30500},
                          Case{50, true, 22000}, Case{-100, true, 750}}) {
        announce(325, new PARI::CVariant(c.upperFeed));
        announce(160, new PARI::CVariant(c.percent));
        onPfp([&] { EXPECT_EQ(controlUnit().getNominalPressure(), c.nominal) << c.percent << " " << c.upperFeed; });
    }
    // A change request is answered within -25..100.
    tst.run([&] { PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender().sendLong(160, 120); });
    settlePfp();
    std::int32_t answered = 0;
    EXPECT_TRUE(CCV::CLastParameter(160).getLong(answered));
    EXPECT_EQ(answered, 100);
}

TEST_F(ControlUnitTest, TheParametersChooseTheControlKind)
{
    ASSERT_TRUE(startPfp());
    EXPECT_EQ(active(), "Constant");
    announce(356, new PARI::CVariant(1));
    EXPECT_EQ(active(), "Regulation");
    // Parameter 283 overrides 356: -1 forces the constant control, and a later 1 in 356 has no
    // effect while it stands.
    announce(283, new PARI::CVariant(-1));
    EXPECT_EQ(active(), "Constant");
    announce(356, new PARI::CVariant(1));
    EXPECT_EQ(active(), "Constant") << "the service override wins";
    announce(283, new PARI::CVariant(2));
    onPfp([&] {
        EXPECT_TRUE(controlUnit().isEmbroideryFootMode());
        float target = 0.0F;
        PCSI::CFabricThicknessInput input;
        // In this mode the target is the configured foot position of 7.5 mm; the input is left as
        // constructed.
        EXPECT_TRUE(controlUnit().calculate(input, target));
        EXPECT_FLOAT_EQ(target, 7.5F);
    });
    // The order matters: 356 is set to 3 while the override still holds the mode. When 283 then
    // returns to 0, 356 alone decides and finds its 3 already in place.
    announce(356, new PARI::CVariant(3));
    announce(283, new PARI::CVariant(0));
    onPfp([&] { EXPECT_TRUE(controlUnit().isEmbroideryFootMode()) << "356 = 3 keeps it"; });
    announce(356, new PARI::CVariant(0));
    onPfp([&] { EXPECT_FALSE(controlUnit().isEmbroideryFootMode()); });
    EXPECT_EQ(active(), "Constant");
}

}  // namespace
