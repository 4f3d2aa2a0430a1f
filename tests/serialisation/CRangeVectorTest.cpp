/*
 * Checks ranges that are held as a list of boundaries: each start carries 1 and each end -1. A
 * table of cases runs intersect in both directions, and single tests cover construction,
 * normalize, intersectWith and swap. Input is a flat list of start and end pairs, kept raw by the
 * constructor; merging and sorting show up only in the results of the set operations.
 */
#include <gtest/gtest.h>

#include <vector>

#include "serialisation/BTI/CRangeVector.h"

using BTI::CRangeBoundary;
using BTI::CRangeVector;

namespace {

// left and right alternate start and end, so {1, 5, 3, 8} means 1 to 5 and 3 to 8. expected lists
// boundaries instead, as value and direction.
struct IntersectCase {
    const char* name;
    std::vector<double> left;
    std::vector<double> right;
    std::vector<CRangeBoundary> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages.
void PrintTo(const IntersectCase& c, std::ostream* os)
{
    *os << c.name;
}

class CRangeVectorIntersectTest : public testing::TestWithParam<IntersectCase> {};

}  // namespace

TEST_P(CRangeVectorIntersectTest, KeepsWhatBothCover)
{
    const auto& c = GetParam();
    const CRangeVector<> left(c.left);
    const CRangeVector<> right(c.right);
    const CRangeVector<> result = left.intersect(right);
    EXPECT_EQ(result.boundaries(), c.expected);
    // The operand is compared with a newly built vector, which would show any sorting or merging
    // done in place.
    EXPECT_EQ(left, CRangeVector<>(c.left)) << "intersect leaves its operand unchanged";
    EXPECT_EQ(right.intersect(left).boundaries(), c.expected) << "intersection is symmetric";
}

// Both ends belong to a range: 1 to 5 and 5 to 9 share the value 5, which gives a start and an end
// at 5. The names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, CRangeVectorIntersectTest,
    testing::Values(
        IntersectCase{"Overlap", {1, 5}, {4, 10}, {{4, 1}, {5, -1}}},
        IntersectCase{"TouchAtOneValue", {1, 5}, {5, 9}, {{5, 1}, {5, -1}}},
        IntersectCase{"Disjoint", {1, 5}, {6, 9}, {}},
        // Overlapping ranges inside one vector are one covered stretch, not two coverages.
        IntersectCase{"OverlapInsideOneVectorAgainstDisjoint", {1, 5, 3, 8}, {20, 30}, {}},
        IntersectCase{"OverlapInsideOneVector", {1, 5, 3, 8}, {4, 6}, {{4, 1}, {6, -1}}},
        IntersectCase{"Contained", {0, 100}, {10, 20, 30, 40}, {{10, 1}, {20, -1}, {30, 1}, {40, -1}}},
        IntersectCase{"UnsortedInput", {30, 40, 0, 10}, {5, 35}, {{5, 1}, {10, -1}, {30, 1}, {35, -1}}},
        IntersectCase{"EmptyOperand", {1, 5}, {}, {}}),
    [](const testing::TestParamInfo<IntersectCase>& info) { return info.param.name; });

TEST(CRangeVectorTest, ConstructorKeepsOrderAndDoesNotMerge)
{
    const CRangeVector<> v({1, 5, 3, 8});
    // The 99 must be gone afterwards, which shows that getBoundaries replaces the list instead of
    // appending to it.
    std::vector<double> values{99};
    v.getBoundaries(&values);
    EXPECT_EQ(values, (std::vector<double>{1, 5, 3, 8}));
    EXPECT_EQ(v.boundaries(), (std::vector<CRangeBoundary>{{1, 1}, {5, -1}, {3, 1}, {8, -1}}));
}

TEST(CRangeVectorTest, NormalizeWithThresholdTwoKeepsDoubleCoverage)
{
    CRangeVector<> v({1, 5, 3, 8});
    // Coverage is 1 from 1, 2 from 3, 1 again after 5 and 0 after 8. Threshold 2 therefore keeps
    // just 3 to 5.
    v.normalize(2);
    EXPECT_EQ(v.boundaries(), (std::vector<CRangeBoundary>{{3, 1}, {5, -1}}));
}

TEST(CRangeVectorTest, IntersectWithChangesThisAndSwapExchanges)
{
    CRangeVector<> a({1, 5});
    CRangeVector<> b({4, 10});
    a.intersectWith(b);
    EXPECT_EQ(a.boundaries(), (std::vector<CRangeBoundary>{{4, 1}, {5, -1}}));
    a.swap(b);
    EXPECT_EQ(a, CRangeVector<>({4, 10}));
    EXPECT_FALSE(a == b);
}

TEST(CRangeVectorDeathTest, GetBoundariesIntoNullListIsAFailedCheck)
{
    const CRangeVector<> v({1, 2});
    EXPECT_DEATH(v.getBoundaries(nullptr), "Assertion failed!");
}
