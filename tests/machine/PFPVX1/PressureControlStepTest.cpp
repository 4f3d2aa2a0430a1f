// The control step of the presser-foot statechart with the embroidery foot's fixed target: a
// target outside the pressure range moves nothing, one inside moves the stepper there, and
// the moves of the control are not reported as stepper states.
#include "machine/PFPVX1/PresserFootTesting.h"

namespace {

using namespace pfp_testing;
using PFPVX1::CPresserFootPressure;

// The control unit of the default pressure range whose embroidery foot goes to the target.
class ControlStepTest : public PresserFootTest {
protected:
    virtual const char* targetMm() const = 0;
    std::string controlUnitText() override
    {
        return std::string("<root>\n<PFP_CPresserFootControlUnit ID=\"1\" VERSION=\"0\">\n<Enable>1 </Enable>\n"
                           "<PressureSettings v=\"PFP_CPressureChanged\">\n<PressureMin>5000 </PressureMin>\n<PressureMax>22000 "
                           "</PressureMax>\n</PressureSettings>\n<UpperFeedPressureOffset>0 </UpperFeedPressureOffset>\n"
                           "<NewEbyFootPositionMm>") +
               targetMm() + " </NewEbyFootPositionMm>\n</PFP_CPresserFootControlUnit>\n</root>\n";
    }
    // Calibrated, the embroidery foot chosen (283 = 2) and the control switched on; the
    // journal emptied.
    void regulate()
    {
        ASSERT_TRUE(startPfp());
        calibrate();
        tst.run([&] {
            m_parameters.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(283, new PARI::CVariant(std::int32_t(2)))));
            PFPI::CMsgPFPControlUnit::CMsgPFPControlUnitSender().send(true);
        });
        settlePfp();
        onPfp([&] {
            EXPECT_TRUE(controlUnit().isEmbroideryFootMode());
            EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kWait));
        });
        journal->take();
    }
    std::vector<std::string> stateReports()
    {
        settlePfp();
        std::vector<std::string> states;
        for (const std::string& entry : journal->take()) {
            if (entry.rfind("state ", 0) == 0) states.push_back(entry);
        }
        return states;
    }

private:
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender m_parameters;
};

class TargetOutsideTheRangeTest : public ControlStepTest {
protected:
    const char* targetMm() const override { return "15.0"; }
};

class TargetInsideTheRangeTest : public ControlStepTest {
protected:
    const char* targetMm() const override { return "7.5"; }
};

}  // namespace

TEST_F(TargetOutsideTheRangeTest, AControlStepThatWouldLeaveThePressureRangeMovesNothing)
{
    regulate();
    onPfp([&] { EXPECT_FALSE(pressure().isInPressureRange(handler().mmToSteps(15.0))); });
    const int before = stepper.motions;
    ticks(6);
    onPfp([&] { EXPECT_TRUE(pressure().isIn(CPresserFootPressure::kControlPressure)); });
    EXPECT_EQ(stepper.motions, before);
    EXPECT_TRUE(stateReports().empty());
}

TEST_F(TargetInsideTheRangeTest, AControlStepMovesToTheTargetWithoutStateReports)
{
    regulate();
    const int before = stepper.motions;
    ticks(2);
    ASSERT_TRUE(motionsReach(before + 1));
    EXPECT_TRUE(testing_support::eventually([&] {
        bool moving = true;
        onPfp([&] { moving = handler().isMoving(); });
        return !moving;
    }));
    ticks(3);
    onPfp([&] {
        double mm = 0.0;
        handler().getPositionMm(mm);
        EXPECT_EQ(handler().mmToSteps(mm), handler().mmToSteps(7.5));
    });
    EXPECT_EQ(stateReports(), std::vector<std::string>{});
}
