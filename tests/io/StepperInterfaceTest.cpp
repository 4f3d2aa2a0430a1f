// The stepper interface's own bodies and records: the default operations, the end-condition
// words and edges, the step-time list.
#include <gtest/gtest.h>

#include "io/IOPI/IStepper.h"
#include "support/ScopedOSService.h"

using namespace IOPI;

namespace {

// Overrides the five operations below and leaves the rest to IStepper, so the test calls the
// interface's own bodies.
class BareStepper : public IStepper {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 0; }
    std::int32_t getRangeMin() override { return 0; }
};

}  // namespace

TEST(StepperInterfaceTest, DefaultsRefuseMotionsAndAcceptOnlyNoEndCondition)
{
    ScopedOSService service;
    BareStepper stepper;
    EXPECT_FALSE(stepper.doPrepareMotion(10, 1000));
    EXPECT_FALSE(stepper.doExecuteMotion(nullptr));
    EXPECT_FALSE(stepper.doExecuteMotion(kEndConditionNone, nullptr, nullptr));
    stepper.setMotionStrategy(CStepperRampStrategyRef());
    stepper.setEndCondition(kEndConditionNone, nullptr);
    // The look-up gives back the same object, and null for an interface that the point does not
    // have.
    EXPECT_EQ(IStepper::fromIOPoint(&stepper), &stepper);
    EXPECT_EQ(IExtendedStepper::fromIOPoint(&stepper), nullptr);
    // gtest runs this statement in a child process, so the abort does not end the test program.
    EXPECT_DEATH(stepper.setEndCondition(kEndConditionPositiveEdge, nullptr), "");
}

TEST(StepperInterfaceTest, EndConditionWordsAndEdges)
{
    EXPECT_EQ(endConditionOfWord("PositiveEdge"), kEndConditionPositiveEdge);
    EXPECT_EQ(endConditionOfWord("NegativeEdge"), kEndConditionNegativeEdge);
    EXPECT_EQ(endConditionOfWord("BothEdges"), kEndConditionBothEdges);
    // The words are matched by case, and a word that is not known gives the same answer as no
    // condition.
    EXPECT_EQ(endConditionOfWord("positiveedge"), kEndConditionNone);
    EXPECT_EQ(endConditionOfWord(""), kEndConditionNone);

    struct Case {
        std::int32_t kind;
        std::int32_t previous;
        std::int32_t sample;
        bool fires;
    };
    // A sample counts as zero or not zero: 0 to 5 is a rising edge, 3 to 0 a falling one, and 1 to
    // 2 is none even for kind 3. Kind 0 does not fire on either edge.
    for (const Case& c : std::vector<Case>{{1, 0, 1, true}, {1, 0, 5, true}, {1, 1, 0, false}, {1, 1, 1, false},
                                           {2, 1, 0, true}, {2, 3, 0, true}, {2, 0, 1, false}, {3, 0, 2, true},
                                           {3, 2, 0, true}, {3, 1, 2, false}, {0, 0, 1, false}, {0, 1, 0, false}}) {
        EXPECT_EQ(endConditionFires(c.kind, c.previous, c.sample), c.fires)
            << c.kind << " " << c.previous << "->" << c.sample;
    }
}

TEST(StepperInterfaceTest, StepTimeListsOwnTheirLists)
{
    CStepTimeList empty;
    EXPECT_EQ(empty.size(), 0u);
    empty.append(300);
    empty.append(200);
    EXPECT_EQ(std::vector<std::uint32_t>(empty.begin(), empty.end()), (std::vector<std::uint32_t>{300, 200}));
    // The profile takes the ramp down before the ramp up, which the two different first values
    // tell apart. The lists come from new and are the profile's from here on, so the test does not
    // delete them.
    CStepperMotionProfile profile(new CStepTimeList::List{3, 4}, new CStepTimeList::List{1, 2}, 250);
    EXPECT_EQ(profile.getConstantStepUs(), 250u);
    EXPECT_EQ(*profile.getRampUp().begin(), 1u);
    EXPECT_EQ(*profile.getRampDown().begin(), 3u);
}
