/*
 * Container blocks come from three pools of different block sizes, and the tests read the free
 * counts to see which pool served a request. The pools must be created before the first allocation
 * and deleted at the end, which the fixture does around each of its tests. RecordedPoolHooks
 * meanwhile collects the message of a request that cannot be served.
 */
#include <gtest/gtest.h>

#include "framework/MMU/CContainerPoolCollection.h"
#include "framework/PoolHooks.h"
#include "framework/TestSupport.h"

using MMU::CContainerPoolCollection;

namespace {

class CContainerPoolCollectionTest : public ::testing::Test {
protected:
    void SetUp() override { CContainerPoolCollection::createPools(); }
    void TearDown() override { CContainerPoolCollection::deletePools(); }

    ScopedOSService service;
    RecordedPoolHooks hooks;
};
using CContainerPoolCollectionDeathTest = CContainerPoolCollectionTest;

TEST_F(CContainerPoolCollectionTest, SizesGoToTheSmallestPoolThatFits)
{
    // With 8-byte pointers the pools take up to 24, 40 and 56 bytes: size 24 still goes to pool 0,
    // 25 to pool 1 and 41 to pool 2.
    constexpr std::size_t P = sizeof(void*);
    struct Case {
        std::size_t size;
        int pool;
    };
    for (const Case& c : {Case{1, 0}, Case{3 * P, 0}, Case{3 * P + 1, 1}, Case{5 * P, 1},
                          Case{5 * P + 1, 2}, Case{7 * P, 2}}) {
        void* block = CContainerPoolCollection::allocate(c.size);
        auto stats = CContainerPoolCollection::getStatistics();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stats[i].freeCount, i == c.pool ? 999u : 1000u) << c.size << " pool " << i;
        }
        // The release names the size again. The pool must be back at 1000 afterwards, or the next
        // case would start from a wrong count.
        CContainerPoolCollection::free(block, c.size);
        EXPECT_EQ(CContainerPoolCollection::getStatistics()[c.pool].freeCount, 1000u);
    }
    EXPECT_TRUE(RecordedPoolHooks::empties().empty());
}

TEST_F(CContainerPoolCollectionTest, TooLargeASizeIsReportedAndGivesNull)
{
    const std::size_t size = 7 * sizeof(void*) + 1;
    EXPECT_EQ(CContainerPoolCollection::allocate(size), nullptr);
    ASSERT_EQ(RecordedPoolHooks::empties().size(), 1u);
    EXPECT_EQ(RecordedPoolHooks::empties()[0].text,
              "CContainerPoolCollection::allocate - invalid size requested");
    // Null is accepted even with a size no pool serves, so the result of the failed allocation can
    // be handed back.
    CContainerPoolCollection::free(nullptr, size);
}

TEST_F(CContainerPoolCollectionTest, PoolsHoldAThousandBlocksEach)
{
    for (const auto& s : CContainerPoolCollection::getStatistics()) {
        EXPECT_EQ(s.count, 1000u);
        EXPECT_EQ(s.lowestFreeCount, 1000u);
    }
}

TEST_F(CContainerPoolCollectionDeathTest, TooLargeASizeWithoutHookIsFatal)
{
    // With the recording hook in place the same kind of request gives null; without a hook it ends
    // the process.
    MMU::CUntypedMemPool::setEmptyHook(nullptr);
    EXPECT_DEATH(CContainerPoolCollection::allocate(8 * sizeof(void*)), "Assertion failed! \\(");
}

// This test does without the fixture, whose SetUp would already have created the pools.
TEST(CContainerPoolCollectionLifeDeathTest, UseBeforeCreationAndDoubleCreationAreFailedChecks)
{
    EXPECT_DEATH(CContainerPoolCollection::allocate(4), "Assertion failed! \\(");
    CContainerPoolCollection::createPools();
    EXPECT_DEATH(CContainerPoolCollection::createPools(), "Assertion failed! \\(");
    CContainerPoolCollection::deletePools();
}

}  // namespace
