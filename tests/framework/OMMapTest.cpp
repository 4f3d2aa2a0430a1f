/*
 * Checks an ordered map that allows duplicate keys, both by small fixed cases and against
 * std::multimap over 10000 random steps. The random test applies the same add or remove to both
 * containers, then at intervals compares the iteration order and walks the tree from its root to
 * check its shape. Values are pointers, because null marks both a failed lookup and the end of an
 * iteration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "framework/OXF/OMMap.h"

using OXF::ContainerIterator;
using OXF::OMMap;

namespace {

using Map = OMMap<std::uint32_t, int*>;

// Checks links, heights and the AVL balance below item; returns the subtree's height.
int checkedHeight(const Map::Item* item, const Map::Item* parent, std::int32_t& count)
{
    // An empty subtree has height 0, which makes a leaf 1 + max(0, 0) = 1.
    if (!item) return 0;
    EXPECT_EQ(item->parent, parent);
    if (item->left) {
        // Equality is allowed on both sides, since balancing may leave an equal key on either side
        // of its twin.
        EXPECT_LE(item->left->key, item->key);
    }
    if (item->right) {
        EXPECT_GE(item->right->key, item->key);
    }
    const int left = checkedHeight(item->left, item, count);
    const int right = checkedHeight(item->right, item, count);
    EXPECT_LE(std::abs(left - right), 1);
    EXPECT_EQ(item->height, 1 + std::max(left, right));
    ++count;
    return 1 + std::max(left, right);
}

}  // namespace

TEST(OMMapTest, IteratesKeysInAscendingOrderWithDuplicates)
{
    int five = 5, one = 1, nine = 9, otherOne = 11;
    Map map;
    map.add(5, &five);
    map.add(1, &one);
    map.add(9, &nine);
    map.add(1, &otherOne);
    std::vector<int> values;
    for (ContainerIterator<int*> it(map); *it; ++it) values.push_back(**it);
    EXPECT_EQ(values, (std::vector<int>{11, 1, 5, 9})) << "the later item of key 1 comes first";
    EXPECT_EQ(map.getCount(), 4);
}

TEST(OMMapTest, LookupGivesTheNullElementForAMissingKeyAndRemoveKeyTakesOneItem)
{
    int a = 1, b = 2;
    Map map;
    EXPECT_EQ(map.lookup(3), nullptr);
    map.add(3, &a);
    map.add(3, &b);
    EXPECT_EQ(map.lookup(4), nullptr);
    int* found = map.lookup(3);
    ASSERT_NE(found, nullptr);
    map.removeKey(3);
    EXPECT_EQ(map.getCount(), 1);
    // Which of the two equal items lookup gives is left open; the rule is that removeKey takes
    // that same one, so the other must remain.
    EXPECT_EQ(map.lookup(3), found == &a ? &b : &a);
    map.removeKey(3);
    map.removeKey(3);
    EXPECT_EQ(map.getCount(), 0);
    EXPECT_EQ(map.getRoot(), nullptr);
}

TEST(OMMapTest, RandomAddsAndRemovesMatchAMultimapAndStayBalanced)
{
    std::mt19937 random(1234);
    // Sized once up front, so the addresses handed to both containers stay valid; each adding step
    // uses its own slot, which makes the stored pointers distinct.
    std::vector<int> values(10000);
    Map map;
    // Equal keys: the newer item goes in front of the older ones, as a hint at lower_bound places it.
    std::multimap<std::uint32_t, int*> expected;
    for (int step = 0; step < 10000; ++step) {
        const std::uint32_t key = random() % 200;
        if (random() % 100 < 60) {
            values[step] = step;
            map.add(key, &values[step]);
            expected.emplace_hint(expected.lower_bound(key), key, &values[step]);
        } else {
            int* found = map.lookup(key);
            auto [first, last] = expected.equal_range(key);
            if (first == last) {
                ASSERT_EQ(found, nullptr);
                continue;
            }
            // The multimap has to lose the very entry the map is about to lose, so the entry is
            // found by the pointer lookup returned, not just by key.
            auto match = std::find_if(first, last, [&](const auto& entry) { return entry.second == found; });
            ASSERT_NE(match, last) << "lookup gave a value not stored under the key";
            map.removeKey(key);
            expected.erase(match);
        }
        if (step % 250 == 0 || step == 9999) {
            std::vector<int*> want;
            for (const auto& entry : expected) want.push_back(entry.second);
            std::vector<int*> got;
            for (ContainerIterator<int*> it(map); *it; ++it) got.push_back(*it);
            ASSERT_EQ(got, want);
            std::int32_t counted = 0;
            checkedHeight(map.getRoot(), nullptr, counted);
            // The count gathered by walking the links must agree with the one the map keeps.
            ASSERT_EQ(counted, map.getCount());
            ASSERT_EQ(map.getCount(), static_cast<std::int32_t>(expected.size()));
        }
    }
    map.removeAll();
    EXPECT_EQ(map.getCount(), 0);
    EXPECT_EQ(*ContainerIterator<int*>(map), nullptr);
}
