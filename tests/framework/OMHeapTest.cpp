/*
 * Tests OMHeap, a heap of pointers with a fixed capacity and the earliest due time on top. The
 * heap is given addresses of Due objects that the tests own, so these must outlive their use in
 * it. Removal goes by equality with a probe object, not by address, and a random run is compared
 * step by step with a multiset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "framework/OXF/OMHeap.h"

using OXF::ContainerIterator;
using OXF::OMHeap;

namespace {

// Stands for a timeout: ordered by due time; equal when both are cancelled or, otherwise, when
// the due times are equal.
struct Due {
    std::uint32_t due = 0;
    bool cancelled = false;
    std::uint32_t getDueTime() const { return due; }
    bool operator==(const Due& other) const
    {
        // Two cancelled entries are equal whatever their due times; if only one is cancelled, the
        // due times decide.
        if (cancelled && other.cancelled) return true;
        return due == other.due;
    }
};

}  // namespace

TEST(OMHeapTest, HeapForAHundredTakesAHundredAndReportsOverflowOnTheNext)
{
    std::vector<Due> items(101);
    OMHeap<Due> heap(100);
    EXPECT_EQ(heap.getSize(), 101);
    for (int i = 0; i < 100; ++i) {
        // Due times fall from 1000 to 901, so each new item must rise to the top.
        items[i].due = static_cast<std::uint32_t>(1000 - i);
        ASSERT_TRUE(heap.add(&items[i]));
        ASSERT_EQ(heap.top()->due, items[i].due);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(heap.add(&items[100]));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\n\nHeap overflow\n\n");
    EXPECT_EQ(heap.getCount(), 100);
}

TEST(OMHeapTest, RandomAddsPopsAndRemovesComeOutInDueOrder)
{
    // The fixed seed repeats the same run each time.
    std::mt19937 random(99);
    std::vector<Due> items(5000);
    OMHeap<Due> heap(5000);
    std::multiset<std::uint32_t> expected;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // 5000 items share 1000 due times, so duplicates are certain.
        items[i].due = random() % 1000;
        ASSERT_TRUE(heap.add(&items[i]));
        expected.insert(items[i].due);
        if (i % 7 == 0) {
            Due probe{static_cast<std::uint32_t>(random() % 1000), false};
            Due* removed = heap.remove(&probe);
            if (expected.count(probe.due) == 0) {
                ASSERT_EQ(removed, nullptr);
            } else {
                ASSERT_NE(removed, nullptr);
                ASSERT_EQ(removed->due, probe.due);
                // Erasing by iterator drops one entry; erasing by value would drop all duplicates.
                expected.erase(expected.find(probe.due));
            }
        }
        ASSERT_EQ(heap.top()->due, *expected.begin());
    }
    std::uint32_t previous = 0;
    while (!heap.isEmpty()) {
        ASSERT_GE(heap.top()->due, previous);
        ASSERT_EQ(heap.top()->due, *expected.begin());
        expected.erase(expected.begin());
        previous = heap.top()->due;
        heap.pop();
    }
    EXPECT_TRUE(expected.empty());
    // Popping an empty heap must do no harm.
    heap.pop();
    EXPECT_EQ(heap.top(), nullptr);
}

TEST(OMHeapTest, RemoveFindsACancelledEntryByACancelledProbe)
{
    Due early{10}, cancelled{20, true}, late{30};
    OMHeap<Due> heap(3);
    heap.add(&late);
    heap.add(&cancelled);
    heap.add(&early);
    // No entry is due at 99, so only the cancelled flag can match.
    Due probe{99, true};
    EXPECT_EQ(heap.remove(&probe), &cancelled);
    EXPECT_EQ(heap.remove(&probe), nullptr);
    EXPECT_EQ(heap.getCount(), 2);
    EXPECT_EQ(heap.top(), &early);
}

TEST(OMHeapTest, IterationVisitsTheArrayOrderAndEndsOnTheNullElement)
{
    Due a{3}, b{1}, c{2};
    OMHeap<Due> heap(3);
    heap.add(&a);
    heap.add(&b);
    heap.add(&c);
    std::vector<const Due*> visited;
    for (ContainerIterator<Due*> it(heap); *it; ++it) visited.push_back(*it);
    // Adding 3, then 1, then 2 puts 1 on top with 3 and 2 below it: heap order, not sorted order.
    EXPECT_EQ(visited, (std::vector<const Due*>{&b, &a, &c}));
}
