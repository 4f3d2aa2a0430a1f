/*
 * Checks a set of parameter ids: ascending iteration, the set operators, building from a vector or
 * a parameter set, and the end of the process for an id out of range. Results are mostly read
 * through idsOf(), so those checks compare plain vectors and also depend on the order toList()
 * gives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParamTesting.h"
#include "parameters/PARI/CParamIdKeySet.h"
#include "parameters/PARI/CReadParamSet.h"

using PARI::CParamIdKeySet;

namespace {

std::vector<std::int32_t> idsOf(const CParamIdKeySet& set)
{
    std::vector<std::int32_t> ids;
    set.toList(ids);
    return ids;
}

}  // namespace

TEST(CParamIdKeySetTest, IteratesInAscendingOrderAcrossWordsAndBytes)
{
    // 31 and 32 lie on either side of a 32-bit boundary; 735 is the last id accepted, as 736 ends
    // the process below.
    CParamIdKeySet set{735, 32, 0, 31};
    EXPECT_EQ(idsOf(set), (std::vector<std::int32_t>{0, 31, 32, 735}));
    set.erase(31);
    CParamIdKeySet::CIterator it;
    std::vector<std::int32_t> seen;
    while (set.findNext(it)) seen.push_back(it.next());
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 32, 735}));
    EXPECT_EQ(it.getId(), -1);
    EXPECT_FALSE(set.findNext(it)) << "stays at the end";

    std::vector<std::int32_t> every;
    CParamIdKeySet full;
    for (std::int32_t id = 0; id < CParamIdKeySet::kIdLimit; ++id) {
        full.insert(id);
        every.push_back(id);
    }
    EXPECT_EQ(idsOf(full), every);
}

TEST(CParamIdKeySetTest, AlgebraWordByWord)
{
    const CParamIdKeySet a{1, 40, 700};
    const CParamIdKeySet b{40, 41, 700};
    EXPECT_EQ(idsOf(a | b), (std::vector<std::int32_t>{1, 40, 41, 700}));
    EXPECT_EQ(idsOf(a - b), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(idsOf(a & b), (std::vector<std::int32_t>{40, 700}));
    CParamIdKeySet c = a;
    c -= a;
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(CParamIdKeySet(std::vector<std::int32_t>{700, 1, 40}), a);
    EXPECT_FALSE(a == b);
    std::vector<std::int32_t> list{9};
    CParamIdKeySet().toList(list);
    EXPECT_TRUE(list.empty()) << "toList empties the list first";
}

// A suite of its own, because googletest does not allow TEST and TEST_F to share one suite name.
class CParamIdKeySetOfSetTest : public param_testing::ParamTest {};

TEST_F(CParamIdKeySetOfSetTest, TakesTheIdsOfASet)
{
    PARI::CReadParamSet set;
    set.add(parameter(307));
    set.add(parameter(14));
    EXPECT_EQ(idsOf(CParamIdKeySet(set)), (std::vector<std::int32_t>{14, 307}));
}

TEST(CParamIdKeySetDeathTest, IdsOutsideTheSetStopTheProcess)
{
    CParamIdKeySet set;
    // EXPECT_DEATH runs the statement in a child process, so the set here stays empty for the
    // second check.
    EXPECT_DEATH(set.insert(736), "");
    EXPECT_DEATH(set.contains(-1), "");
}
