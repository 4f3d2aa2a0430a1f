/*
 * Checks the pointer queue as a first-in, first-out ring, both with a fixed size and allowed to
 * grow. The ring keeps one slot empty, so a capacity of n holds n - 1 elements, and the expected
 * numbers of several tests follow from that. The elements point to locals declared before the
 * queue, and get answers a null pointer once the queue is empty. Contents are compared by draining
 * with get or through valuesOf, which leaves the queue as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "ContainerValues.h"
#include "framework/OXF/OMList.h"
#include "framework/OXF/OMQueue.h"

using OXF::ContainerIterator;
using OXF::OMList;
using OXF::OMQueue;

TEST(OMQueueTest, DynamicQueueOfThreeGrowsToSevenAtTheThirdPutAndToFifteenLater)
{
    std::vector<int> values(1000);
    OMQueue<int*> queue(true, 3);
    // (put number, capacity after it) whenever the capacity changed.
    std::vector<std::pair<int, std::int32_t>> growth;
    // A growth takes capacity n to 2n + 1: 3, 7, 15 and so on up to 1023. It comes with the put
    // that would use up the last slot, so a ring of 7 grows at put 7, when it already holds 6.
    std::int32_t capacity = queue.getCapacity();
    for (int i = 0; i < 1000; ++i) {
        values[i] = i;
        ASSERT_TRUE(queue.put(&values[i]));
        // The assignment inside the call also makes the new capacity the one that later puts are
        // compared with.
        if (queue.getCapacity() != capacity) growth.emplace_back(i + 1, capacity = queue.getCapacity());
    }
    EXPECT_EQ(capacity, 1023);
    ASSERT_GE(growth.size(), 2u);
    EXPECT_EQ(growth[0], std::make_pair(3, 7));
    EXPECT_EQ(growth[1], std::make_pair(7, 15));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(queue.get(), &values[i]);
    EXPECT_EQ(queue.get(), nullptr);
}

TEST(OMQueueTest, FixedQueueOfThreeHoldsTwo)
{
    int a = 1, b = 2, c = 3;
    OMQueue<int*> queue(false, 3);
    EXPECT_TRUE(queue.put(&a));
    EXPECT_FALSE(queue.isFull());
    EXPECT_TRUE(queue.put(&b));
    EXPECT_TRUE(queue.isFull());
    EXPECT_FALSE(queue.put(&c));
    EXPECT_EQ(queue.getCapacity(), 3);
    EXPECT_EQ(valuesOf(queue), (std::vector<int>{1, 2}));
}

TEST(OMQueueTest, GrowthWhileWrappedKeepsOrder)
{
    std::vector<int> values(10);
    for (int i = 0; i < 10; ++i) values[i] = i;
    OMQueue<int*> queue(true, 3);
    queue.put(&values[0]);
    queue.put(&values[1]);
    EXPECT_EQ(queue.get(), &values[0]);
    queue.put(&values[2]);  // tail wraps to 0
    EXPECT_EQ(queue.getCapacity(), 3);
    queue.put(&values[3]);  // uses the last free slot while wrapped
    EXPECT_EQ(queue.getCapacity(), 7);
    queue.put(&values[4]);
    EXPECT_EQ(valuesOf(queue), (std::vector<int>{1, 2, 3, 4}));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(queue.get(), &values[i]);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(OMQueueTest, IterationAndCopiesFollowTheRingAfterWrapping)
{
    std::vector<int> values(8);
    for (int i = 0; i < 8; ++i) values[i] = i;
    OMQueue<int*> queue(false, 4);
    for (int i = 0; i < 3; ++i) queue.put(&values[i]);
    queue.get();
    queue.get();
    // Element 3 takes the fourth slot and element 4 goes round to the first, so the walk below has
    // to cross the end of the ring.
    queue.put(&values[3]);
    queue.put(&values[4]);
    EXPECT_EQ(valuesOf(queue), (std::vector<int>{2, 3, 4}));

    OMList<int*> list;
    list.add(&values[7]);
    // The 7 added beforehand must be gone afterwards, because copying replaces what the list held.
    queue.copyOldestFirst(list);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{2, 3, 4}));
    queue.copyNewestFirst(list);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{4, 3, 2}));

    OMQueue<int*> empty(true, 3);
    empty.copyNewestFirst(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(valuesOf(empty).empty());
}

TEST(OMQueueTest, RandomPutsAndGetsMatchADeque)
{
    for (bool dynamic : {true, false}) {
        std::mt19937 random(dynamic ? 7 : 8);
        std::vector<int> values(20000);
        OMQueue<int*> queue(dynamic, 5);
        std::deque<int*> expected;
        for (int step = 0; step < 20000; ++step) {
            if (random() % 100 < 55) {
                values[step] = step;
                // A fixed queue refuses once it holds capacity - 1 elements, 4 for the size of 5
                // used here.
                const bool fits = dynamic || static_cast<std::int32_t>(expected.size()) < queue.getCapacity() - 1;
                ASSERT_EQ(queue.put(&values[step]), fits);
                if (fits) expected.push_back(&values[step]);
            } else {
                int* want = expected.empty() ? nullptr : expected.front();
                if (!expected.empty()) expected.pop_front();
                ASSERT_EQ(queue.get(), want);
            }
            if (step % 97 == 0) {
                std::vector<int> want;
                for (int* p : expected) want.push_back(*p);
                ASSERT_EQ(valuesOf(queue), want);
            }
        }
    }
}

TEST(OMQueueTest, SizeBelowOneIsTakenAsOne)
{
    int a = 1;
    OMQueue<int*> fixed(false, 0);
    // With one slot, and that one kept empty, a fixed queue has room for nothing.
    EXPECT_FALSE(fixed.put(&a));
    OMQueue<int*> growing(true, 0);
    EXPECT_TRUE(growing.put(&a));
    EXPECT_EQ(growing.get(), &a);
}
