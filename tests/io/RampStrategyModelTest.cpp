// The strategy model: counted references, names found depth first and resolved from the
// inside out, the single-step recorder (blocks, playback through the tables, the deceleration
// jump, motions it refuses) and the traversing times.
#include "RampTesting.h"

#include "io/IOPI/CStepperRampSingleStep.h"
#include "io/IOPI/CStepperRampTraversingTimeCalculator.h"

using namespace ramp_testing;

namespace {

// Counts its destructions.
class CountedDelay : public CStepperRampStrategyDelay {
public:
    // The counter belongs to the test and has to outlive the strategy, whose destructor writes to
    // it.
    explicit CountedDelay(int& deaths) : m_deaths(deaths) {}
    ~CountedDelay() override { ++m_deaths; }

private:
    int& m_deaths;
};

// The bare pointer it returns has no owner yet; a parent or a reference has to take it.
CStepperRampStrategyProxy* proxy(const std::string& realName, const std::string& name = "")
{
    auto* p = named(new CStepperRampStrategyProxy, name);
    p->setRealStrategyName(realName);
    return p;
}

}  // namespace

class RampStrategyModelTest : public RampTest {};

TEST_F(RampStrategyModelTest, TheLastReferenceDeletesTheStrategy)
{
    int deaths = 0;
    CStepperRampStrategyRef held(new CountedDelay(deaths));
    {
        CStepperRampStrategyRef copy = held;
        CStepperRampStrategyRef other;
        other = held;
        // The count must not fall to zero on the way, which would delete the strategy while it is
        // being assigned.
        other = held;  // the strategy it already holds
    }
    EXPECT_EQ(deaths, 0);
    held = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(held.isNull());
}

TEST_F(RampStrategyModelTest, AChildHeldElsewhereOutlivesItsRoot)
{
    int deaths = 0;
    auto* child = new CountedDelay(deaths);
    CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>({child}));
    CStepperRampStrategyRef kept(child);
    // The root gives up only its own reference to the child. The one in kept remains, so the child
    // is deleted when kept is cleared.
    root = nullptr;
    EXPECT_EQ(deaths, 0);
    kept = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST_F(RampStrategyModelTest, FindStrategyTakesItsOwnNameThenChildrenDepthFirst)
{
    auto* deepFirst = delay(1, "twin");
    auto* shallowSecond = delay(2, "twin");
    CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>(
        {withChildren<CStepperRampStrategyAsLateAsPossible>({deepFirst}, "inner"), shallowSecond}, "root"));
    // The nested twin wins because inner comes before the other one in the root, and a child is
    // searched to its end before the next is tried.
    EXPECT_EQ(root->findStrategy("twin").get(), deepFirst);
    EXPECT_EQ(root->findStrategy("root").get(), root.get());
    EXPECT_TRUE(root->findStrategy("none").isNull());
}

TEST_F(RampStrategyModelTest, ProxiesResolveFromTheInsideOutAndKeepTheirFirstMatch)
{
    // The proxy inside "inner" finds inner's "target" first; once resolved, the root's own
    // "target" does not replace it.
    auto* innerTarget = delay(1, "target");
    auto* outerTarget = delay(2, "target");
    auto* p = proxy("target");
    auto* inner = withChildren<CStepperRampStrategyAsLateAsPossible>({p, innerTarget}, "inner");
    CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>({outerTarget, inner}));
    // The order matters: outerTarget is the root's first child, so resolving from the root first
    // would give the proxy that one, and the first match is kept.
    inner->resolveReferences(*inner);
    root->resolveReferences(*root.get());
    EXPECT_EQ(p->getRealStrategy(), innerTarget);
}

TEST_F(RampStrategyModelTest, AnUnresolvedProxyRunsNothingAndSaysSo)
{
    CStepperRampStrategyRef p(proxy("missing", "p"));
    p->resolveReferences(*p.get());
    EXPECT_EQ(static_cast<CStepperRampStrategyProxy*>(p.get())->getRealStrategy(), nullptr);
    EXPECT_EQ(p->getMinSteps(), 0);
    Recorder recorder;
    const Outcome out = run(*p.get(), 4, 10, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(out.steps, 4);
    // Resolving, getMinSteps and the run together leave a single line.
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(RampStrategyModelTest, AProxyThatWouldRunItselfStaysUnresolved)
{
    // This proxy names itself and the next one names the root above it. Either would run without
    // end, so both stay unresolved although the names exist.
    auto* self = proxy("loop", "loop");
    auto* p = proxy("outer");
    CStepperRampStrategyRef root(withChildren<CStepperRampStrategyRoot>({self, p}, "outer"));
    root->resolveReferences(*root.get());
    EXPECT_EQ(self->getRealStrategy(), nullptr);
    EXPECT_EQ(p->getRealStrategy(), nullptr);
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(RampStrategyModelTest, RecorderCopiesBlocksOutToTheirRepeatCount)
{
    CStepperRampSingleStep recorder;
    // A block of 3 steps repeated 4 times, inside the motor set-up.
    CStepperRampStrategyRef strategy(motion({withChildren<CStepperRampStrategyRepeatableRamp>({simpleRamp({1, 2, 3})})}));
    ASSERT_TRUE(recorder.start(strategy, 12, 0));
    ASSERT_EQ(recorder.getEntryCount(), 12);
    // The times go 1, 2, 3, 1, 2, 3 and so on, since 12 steps are 4 passes of the block.
    for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(recorder.getEntry(i).stepTimeUs, i % 3 + 1);

    CStepperRampStrategyRef once(motion({simpleRamp({7, 8})}));
    // A negative count is a motion backwards of as many steps. The new start drops the 12 entries
    // recorded before, which leaves 2.
    ASSERT_TRUE(recorder.start(once, -2, 0));
    ASSERT_EQ(recorder.getEntryCount(), 2);
    EXPECT_FALSE(recorder.getEntry(0).forward);
    EXPECT_EQ(recorder.getEntry(1).stepDivisor, 4);
}

TEST_F(RampStrategyModelTest, RecorderStartAcceptsOnlyMotionsTheStrategyUsesUp)
{
    CStepperRampSingleStep recorder;
    CStepperRampStrategyRef strategy(motion({simpleRamp({5, 5, 5})}));
    // The ramp makes 3 steps, so one of the 4 would be left over and the motion is refused. A
    // motion of 0 steps with nothing to run counts as used up and is accepted with no entries.
    EXPECT_FALSE(recorder.start(strategy, 4, 0));
    EXPECT_TRUE(recorder.start(strategy, 3, 0));
    EXPECT_FALSE(recorder.start(CStepperRampStrategyRef(), 3, 0));
    CStepperRampStrategyRef nothing(motion({}));
    EXPECT_TRUE(recorder.start(nothing, 0, 0));
    EXPECT_EQ(recorder.getEntryCount(), 0);
}

TEST_F(RampStrategyModelTest, PlaybackMovesThePhaseThroughTheTable)
{
    CStepperRampSingleStep recorder;
    auto* forward = new CStepperRampStrategyDynamicSymetric;
    forward->ramp() = {100};
    CStepperRampStrategyRef strategy(motion({forward}, 4, 16));
    ASSERT_TRUE(recorder.start(strategy, 16, 0));
    std::int32_t phase = 3;
    std::int32_t value = -1;
    std::uint16_t time = 0;
    for (int i = 0; i < 16; ++i) {
        // The phase is moved first and the table is read at the new position. A table of 16 with
        // divisor 4 advances by 1, so 16 steps go round once and end at 3 again.
        ASSERT_TRUE(recorder.getNextStep(phase, value, time));
        EXPECT_EQ(value, phase);  // the test table holds its positions
        EXPECT_EQ(time, 100);
    }
    EXPECT_EQ(phase, 3);
    // After the last step the call returns false and leaves the value as it was.
    EXPECT_FALSE(recorder.getNextStep(phase, value, time));
    EXPECT_EQ(value, 3);

    // Backwards from 0 the phase wraps to the end of the table, 15, and does not go negative.
    ASSERT_TRUE(recorder.start(strategy, -16, 0));
    phase = 0;
    std::vector<std::int32_t> phases;
    for (int i = 0; i < 3; ++i) {
        recorder.getNextStep(phase, value, time);
        phases.push_back(phase);
    }
    EXPECT_EQ(phases, (std::vector<std::int32_t>{15, 14, 13}));
}

TEST_F(RampStrategyModelTest, PlaybackAdvancesByTableSizeAndDivisor)
{
    struct Case {
        std::size_t size;
        std::uint16_t divisor;
        std::int32_t advance;
    };
    // The advance is size / (4 * divisor), so divisor 1 moves a quarter of the table and 16
    // entries with divisor 2 give 16 / 8 = 2.
    for (const Case& c : std::vector<Case>{{8, 1, 2}, {8, 2, 1}, {16, 1, 4}, {16, 2, 2}, {16, 4, 1}, {32, 1, 8},
                                           {32, 2, 4}, {32, 4, 2}, {32, 8, 1}}) {
        CStepperRampSingleStep recorder;
        CStepperRampStrategyRef strategy(motion({simpleRamp({9})}, c.divisor, c.size));
        ASSERT_TRUE(recorder.start(strategy, 1, 0)) << c.size << "/" << c.divisor;
        std::int32_t phase = 0;
        std::int32_t value = 0;
        std::uint16_t time = 0;
        recorder.getNextStep(phase, value, time);
        EXPECT_EQ(phase, c.advance) << c.size << "/" << c.divisor;
    }
    // An item index puts the step at that position.
    CStepperRampSingleStep recorder;
    auto* item = new CStepperRampStrategyUseCurrentTableItemIndex;
    // The index replaces the advance of the next step: that step lands on 11 itself, and the one
    // after it goes on by 1 from there.
    item->setValue(11);
    CStepperRampStrategyRef strategy(motion({item, simpleRamp({9, 9})}));
    ASSERT_TRUE(recorder.start(strategy, 2, 0));
    std::int32_t phase = 2;
    std::int32_t value = 0;
    std::uint16_t time = 0;
    recorder.getNextStep(phase, value, time);
    EXPECT_EQ(phase, 11);
    recorder.getNextStep(phase, value, time);
    EXPECT_EQ(phase, 12);
}

TEST_F(RampStrategyModelTest, DecelerationJumpContinuesAtTheMatchingSpeed)
{
    CStepperRampSingleStep recorder;
    CStepperRampStrategyRef strategy(motion({simpleRamp({900, 600, 400, 300, 300, 300, 300, 400, 600, 900})}));
    ASSERT_TRUE(recorder.start(strategy, 10, 0));
    std::int32_t phase = 0;
    std::int32_t value = 0;
    std::uint16_t time = 0;
    recorder.getNextStep(phase, value, time);
    recorder.getNextStep(phase, value, time);  // 600
    // 600 was played last, at index 1. The jump goes to the same time on the decelerating side,
    // index 8, and so skips the constant part. The next step is index 9 with 900, and then the
    // motion is over.
    recorder.adjustTableIndex();
    EXPECT_EQ(recorder.getCursor(), 8);
    ASSERT_TRUE(recorder.getNextStep(phase, value, time));
    EXPECT_EQ(time, 900);
    EXPECT_FALSE(recorder.getNextStep(phase, value, time));
}

TEST_F(RampStrategyModelTest, RecorderRefusesMotionsItCannotHoldOrPlay)
{
    auto* bigTable = new CStepperRampStrategySetCurrentTable;
    // The table has a usable 16 entries, so the index alone is what gets refused.
    bigTable->setTableIndex(20);
    bigTable->values() = std::vector<std::int32_t>(16, 0);
    bigTable->build();
    auto* oddTable = new CStepperRampStrategySetCurrentTable;
    oddTable->values() = std::vector<std::int32_t>(12, 0);
    oddTable->build();
    auto* eighth = new CStepperRampStrategyUseStepDivisor;
    eighth->setValue(8);
    const std::vector<std::pair<const char*, CStepperRampStrategyRef>> refused = {
        {"more than 4000 steps", CStepperRampStrategyRef(motion({withChildren<CStepperRampStrategyRepeatableRamp>(
                                     {simpleRamp({1, 1, 1, 1})})}))},
        {"table index 20", CStepperRampStrategyRef(withChildren<CStepperRampStrategyRoot>({bigTable, simpleRamp({1})}))},
        {"no table", CStepperRampStrategyRef(withChildren<CStepperRampStrategyRoot>({simpleRamp({1})}))},
        {"no divisor", CStepperRampStrategyRef(motion({simpleRamp({1})}, 0))},
        {"divisor 8 on 16", CStepperRampStrategyRef(motion({eighth, simpleRamp({1})}))},
        {"12 entries", CStepperRampStrategyRef(motion({oddTable, simpleRamp({1})}))},
    };
    for (const auto& [what, strategy] : refused) {
        lines.clear();
        CStepperRampSingleStep recorder;
        // 4004 is a multiple of the block of 4, so the steps are used up evenly and only their
        // number is too large. The other cases already fail with 1 step.
        const std::int32_t steps = std::string(what) == "more than 4000 steps" ? 4004 : 1;
        EXPECT_FALSE(recorder.start(strategy, steps, 0)) << what;
        EXPECT_EQ(recorder.getEntryCount(), 0) << what;
        EXPECT_EQ(errors().size(), 1u) << what;
    }
    // 4000 steps fit.
    CStepperRampSingleStep recorder;
    EXPECT_TRUE(recorder.start(refused[0].second, 4000, 0));
    EXPECT_EQ(recorder.getEntryCount(), 4000);
}

TEST_F(RampStrategyModelTest, DelaysAddUpInTheStepBeforeThemAndStopAtItsLargestTime)
{
    CStepperRampSingleStep recorder;
    CStepperRampStrategyRef strategy(motion({simpleRamp({1000}), delay(25000)}));
    ASSERT_TRUE(recorder.start(strategy, 1, 0));
    // The delay arrives in pieces of 10000, 10000 and 5000, which add up in the entry: 1000 +
    // 25000 = 26000. With 70000 the sum would be 71000, so the time stops at 65535, the largest
    // 16-bit value.
    EXPECT_EQ(recorder.getEntry(0).stepTimeUs, 26000);
    CStepperRampStrategyRef longer(motion({simpleRamp({1000}), delay(70000)}));
    ASSERT_TRUE(recorder.start(longer, 1, 0));
    EXPECT_EQ(recorder.getEntry(0).stepTimeUs, 65535);
    // A wait before the first step is kept apart from the steps.
    CStepperRampStrategyRef late(motion({delay(25000), simpleRamp({700})}));
    ASSERT_TRUE(recorder.start(late, 1, 0));
    EXPECT_EQ(recorder.getLeadDelayUs(), 25000);
    EXPECT_EQ(recorder.getEntry(0).stepTimeUs, 700);
    // A motion without a leading wait has to clear the one kept from the start before.
    ASSERT_TRUE(recorder.start(strategy, 1, 0));
    EXPECT_EQ(recorder.getLeadDelayUs(), 0);
}

TEST_F(RampStrategyModelTest, TraversingTimes)
{
    // 2 steps take longer than 3 (a stored ramp with one slow step before the mirror).
    auto* mirrored = new CStepperRampStrategyDynamicSymetric;
    mirrored->ramp() = {1000, 100};
    CStepperRampStrategyRef strategy(mirrored);
    CStepperRampTraversingTimeCalculator calculator;
    // The sign gives only the direction, so -6 prepares the times for 0 to 6 steps.
    calculator.calculate(strategy, -6);
    EXPECT_EQ(calculator.getTime(0), 0);
    EXPECT_EQ(calculator.getExactTime(0), 0);
    EXPECT_EQ(calculator.getExactTime(2), 2000);
    EXPECT_EQ(calculator.getExactTime(3), 3000);
    // The mirror plays 4 steps as 1000 + 100 + 100 + 1000 = 2200, while 3 steps use only the first
    // entry and take 3 * 1000.
    EXPECT_EQ(calculator.getExactTime(4), 2200);
    // getTime gives the largest exact time up to that count, so it does not fall as the steps
    // grow: 4 steps return the 3000 of 3 steps instead of 2200.
    EXPECT_EQ(calculator.getTime(4), 3000);
    EXPECT_EQ(calculator.getTime(-5), calculator.getTime(5));
    EXPECT_TRUE(errors().empty());

    EXPECT_EQ(calculator.getTime(7), calculator.getTime(6));
    // Beyond the prepared range the time of the last entry is returned and one line is traced.
    // MaxSteps is the number of entries, 0 to 6, which makes 7.
    EXPECT_EQ(errors(), texts({" More steps then calculated! Steps: 7 MaxSteps: 7"}));

    // A calculation without a strategy must still leave an answer for 0 steps.
    calculator.calculate(CStepperRampStrategyRef(), 5);
    EXPECT_EQ(calculator.getTime(0), 0);
}
