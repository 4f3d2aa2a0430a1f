// The stitch snapshot pre-check with a pattern evaluation that the test scripts: which
// snapshot is walked, which stitches give needle positions, the wrap-around, the selected
// pattern outside the combination mode, and the worst window.
#include <gtest/gtest.h>

#include "TensionTesting.h"
#include "machine/TTAVX1/CSnapshotPatternCheck.h"
#include "machine/TTAVX1/IDynamicPattern.h"
#include "messaging/MSBI/CSewCombinationStitches.h"

using namespace tension_testing;
using MSBI::CSewCombinationStitches;
using MSBI::CSewPatternStitches;
using MSBI::CSewSegmentStitches;

namespace {

// Records the windows it is asked about; the time and number of each come from the script
// (by the window's index), the offset it gives back is the window's index.
class ScriptedPattern : public TTAVX1::IDynamicPattern {
public:
    std::int32_t evaluate(std::int32_t& minTimeUs, double& offset, std::int32_t last, std::int32_t actual,
                          std::int32_t next, std::int32_t old) override
    {
        const std::size_t index = windows.size();
        windows.push_back({old, last, actual, next});
        offsetsIn.push_back(offset);
        offset = double(index + 1);
        minTimeUs = index < times.size() ? times[index] : 0;
        return index < numbers.size() ? numbers[index] : 0;
    }
    void setMinWindowTime(std::int32_t timeUs) override { minWindowTimes.push_back(timeUs); }

    std::vector<std::int32_t> times;
    std::vector<std::int32_t> numbers;
    std::vector<std::vector<std::int32_t>> windows;
    std::vector<double> offsetsIn;
    std::vector<std::int32_t> minWindowTimes;
};

// One stitch per x step; a negative step is a jump of that size.
MMU::CRcPtrConst<CSewSegmentStitches> segment(std::initializer_list<std::int32_t> steps)
{
    auto* made = new CSewSegmentStitches(0, 1);
    for (const std::int32_t step : steps) {
        MSBI::CSewStitch stitch;
        stitch.dx = step < 0 ? -step : step;
        stitch.jump = step < 0 ? 1 : 0;
        made->addStitch(stitch);
    }
    return MMU::CRcPtrConst<CSewSegmentStitches>(made);
}

MMU::CRcPtrConst<CSewPatternStitches> pattern(std::uint16_t number, std::initializer_list<MMU::CRcPtrConst<CSewSegmentStitches>> segments)
{
    auto* made = new CSewPatternStitches(number, 1);
    for (const auto& s : segments) made->addSegment(s);
    return MMU::CRcPtrConst<CSewPatternStitches>(made);
}

MMU::CRcPtrConst<CSewCombinationStitches> combination(std::initializer_list<MMU::CRcPtrConst<CSewPatternStitches>> patterns)
{
    auto* made = new CSewCombinationStitches(0, 0);
    for (const auto& p : patterns) made->addPattern(p);
    return MMU::CRcPtrConst<CSewCombinationStitches>(made);
}

class SnapshotPatternCheckTest : public AnnouncingTest {
protected:
    void SetUp() override
    {
        AnnouncingTest::SetUp();
        // The combination mode: every pattern counts.
        announceBool(81, true);
    }
    ScriptedPattern evaluation;
    TTAVX1::CSnapshotPatternCheck check{evaluation};
};

using Positions = std::vector<std::int32_t>;

}  // namespace

TEST_F(SnapshotPatternCheckTest, AReplacingSnapshotIsWalkedAndAnotherOneOnlyKept)
{
    const auto first = combination({pattern(0, {segment({100, 100, 100, 100})})});
    const auto second = combination({pattern(0, {segment({50, 50, 50, 50})})});
    const auto third = combination({pattern(0, {segment({10, 10, 10, 10})})});
    check.store(first, false);
    check.store(second, true);
    EXPECT_EQ(check.getMain(), first.get());
    EXPECT_EQ(check.getSecondary(), second.get());
    EXPECT_EQ(check.listPositions(), (Positions{200, 300, 200, 300, 200, 300}));
    check.store(third, false);
    EXPECT_EQ(check.getMain(), third.get());
    EXPECT_EQ(check.getSecondary(), nullptr);
}

TEST_F(SnapshotPatternCheckTest, TheFirstStitchOfAPatternTheLastOfEachSegmentAndJumpsAreNotListed)
{
    // Segment 2 starts with a listed stitch; its jump is not listed but still moves x.
    check.store(combination({pattern(0, {segment({100, 100, 100}), segment({10, -20, 30, 40})})}), false);
    EXPECT_EQ(check.listPositions(), (Positions{310, 360, 200, 310, 360, 200, 310}));
}

TEST_F(SnapshotPatternCheckTest, OutsideTheCombinationModeOnlyTheSelectedPatternIsWalkedFromZero)
{
    check.store(combination({pattern(0, {segment({100, 100, 100, 100})}), pattern(2, {segment({10, 20, 30, 40})})}), false);
    announceBool(81, false);
    announce(575, new PARI::CVariant(std::vector<std::int32_t>{2, 0, 0}));
    EXPECT_EQ(check.listPositions(), (Positions{30, 60, 30, 60, 30, 60}));
    // A short vector selects pattern 0; so does a negative first element.
    announce(575, new PARI::CVariant(std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(check.listPositions(), (Positions{200, 300, 200, 300, 200, 300}));
    announce(575, new PARI::CVariant(std::vector<std::int32_t>{-4, 0, 0}));
    EXPECT_EQ(check.listPositions(), (Positions{200, 300, 200, 300, 200, 300}));
}

TEST_F(SnapshotPatternCheckTest, EveryWindowIsEvaluatedWithTheOffsetCarriedOnAndTheEarliestWorstOneDecides)
{
    check.store(combination({pattern(0, {segment({100, 100, 100, 100})})}), false);
    evaluation.times = {10, 30, 30};
    evaluation.numbers = {1, 2, 3};
    EXPECT_EQ(check.check(), 2);
    // Windows e = 3 to 5: (old, last, actual, next) = list[e-3], list[e-2], list[e-1], list[e].
    EXPECT_EQ(evaluation.windows,
              (std::vector<std::vector<std::int32_t>>{{200, 300, 200, 300}, {300, 200, 300, 200}, {200, 300, 200, 300}}));
    EXPECT_EQ(evaluation.offsetsIn, (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(evaluation.minWindowTimes, std::vector<std::int32_t>{30});
}

TEST_F(SnapshotPatternCheckTest, WindowsWithoutTimeGiveZeroAndTooFewPositionsChangeNothing)
{
    check.store(combination({pattern(0, {segment({100, 100, 100, 100})})}), false);
    evaluation.numbers = {4, 4, 4};
    EXPECT_EQ(check.check(), 0);
    EXPECT_EQ(evaluation.minWindowTimes, std::vector<std::int32_t>{0});
    // One listed position: nothing to evaluate, nothing read beyond the list.
    evaluation.minWindowTimes.clear();
    check.store(combination({pattern(0, {segment({100, 100, 100})})}), false);
    EXPECT_EQ(check.listPositions(), (Positions{0, 0, 200}));
    EXPECT_EQ(check.check(), 0);
    check.store(combination({}), false);
    EXPECT_EQ(check.check(), 0);
    TTAVX1::CSnapshotPatternCheck nothingStored(evaluation);
    EXPECT_EQ(nothingStored.check(), 0);
    EXPECT_TRUE(evaluation.minWindowTimes.empty());
    EXPECT_EQ(evaluation.windows.size(), 3u);
}
