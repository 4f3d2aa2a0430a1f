/*
 * Exercises a pointer list, its iterator and a growable array by running short sequences of calls
 * on them and comparing the outcome with expected values. The containers hold addresses of locals,
 * so equality means the same address, and a null element stands for "nothing here". Each test
 * builds its own containers, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ContainerValues.h"
#include "framework/OXF/OMCollection.h"
#include "framework/OXF/OMList.h"

using OXF::ContainerIterator;
using OXF::OMCollection;
using OXF::OMList;

TEST(OMListTest, RemoveTakesOnlyTheFirstOfEqualElementsAndFixesTheLast)
{
    int a = 1, b = 2, c = 3;
    OMList<int*> list;
    list.add(&a);
    list.add(&b);
    list.add(&a);
    list.add(&c);
    list.remove(&a);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{2, 1, 3}));

    // Taking out the last element has to move the list's end back to the second &a. The add below
    // links at that end, so a stale one would lose the new element.
    list.remove(&c);
    OXF::OMPosition last;
    list.getLast(last);
    EXPECT_EQ(list.getCurrent(last), &a);
    list.add(&c);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.getCount(), 3);

    list.remove(&c);
    // No &c is left by now, and removing an absent element must leave the count alone.
    list.remove(&c);
    EXPECT_EQ(list.getCount(), 2);
}

TEST(OMListTest, GetAtContainsAndRemoveFirst)
{
    int a = 1, b = 2;
    OMList<int*> list;
    EXPECT_FALSE(list.removeFirstIfAny());
    list.removeFirst();
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(list.getAt(1), &b);
    EXPECT_EQ(list.getAt(2), nullptr);
    EXPECT_EQ(list.getAt(-1), nullptr);
    EXPECT_TRUE(list.contains(&b));

    EXPECT_TRUE(list.removeFirstIfAny());
    list.removeFirst();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.contains(&b));
    list.add(&b);
    EXPECT_EQ(valuesOf(list), (std::vector<int>{2}));
}

TEST(OMListTest, CopyReplacesTheTargetAndIgnoresItself)
{
    int a = 1, b = 2, c = 3;
    OMList<int*> source;
    source.add(&a);
    source.add(&b);
    OMList<int*> target;
    target.add(&c);
    target = source;
    EXPECT_EQ(valuesOf(target), (std::vector<int>{1, 2}));
    OMList<int*>& same = target;
    // Assigning through an alias is self-assignment; an operator that emptied the target before
    // copying would lose both elements here.
    target = same;
    EXPECT_EQ(valuesOf(target), (std::vector<int>{1, 2}));
    OMList<int*> copied(source);
    source.removeAll();
    EXPECT_EQ(valuesOf(copied), (std::vector<int>{1, 2}));
}

TEST(OMListTest, IteratorPostfixClearAndEmptyIterator)
{
    int a = 1, b = 2;
    OMList<int*> list;
    list.add(&a);
    list.add(&b);
    ContainerIterator<int*> it(list);
    ContainerIterator<int*> before = it++;
    EXPECT_EQ(*before, &a);
    EXPECT_EQ(*it, &b);
    it.clear();
    EXPECT_EQ(*it, nullptr);
    ++it;
    EXPECT_EQ(*ContainerIterator<int*>(), nullptr);
}

TEST(OMCollectionTest, SetAtReplacesAppendsWithinCapacityAndGrowKeepsElements)
{
    int a = 1, b = 2, c = 3;
    OMCollection<int*> collection(2);
    collection.setAt(-1, &a);
    collection.setAt(1, &a);
    EXPECT_EQ(collection.getCount(), 0);
    collection.setAt(0, &a);
    collection.setAt(1, &b);
    collection.setAt(2, &c);
    EXPECT_EQ(collection.getCount(), 2);
    collection.setAt(0, &c);
    EXPECT_EQ(collection.getAt(0), &c);
    EXPECT_EQ(collection.getAt(2), nullptr);

    collection.grow(2);
    // Capacity becomes count + argument + 1 in both calls: 2 + 2 + 1 = 5 here, then 2 + 0 + 1 = 3
    // below, so the second grow shrinks the array and leaves room for just one more element.
    EXPECT_EQ(collection.getCapacity(), 5);
    EXPECT_EQ(collection.getAt(1), &b);
    collection.grow(0);
    EXPECT_EQ(collection.getCapacity(), 3);
    collection.setAt(2, &a);
    EXPECT_EQ(collection.getCount(), 3);
}
