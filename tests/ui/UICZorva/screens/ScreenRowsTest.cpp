// The row list of a page made by code: the texts it is given live as long as the list, however
// many rows follow, and a made page's rows are made once.
#include <gtest/gtest.h>

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"

using namespace UICZorva::screens;

namespace {

int gRowsMade = 0;

void makeCountedRows(CScreenRows& rows)
{
    ++gRowsMade;
    rows.add(0, "counted", "panel", 0, 0, 480, 272, "look=plain");
}

// Every third row without an id; short and long attributes by turns.
std::string idOf(int i)
{
    return i % 3 == 0 ? std::string() : "r" + std::to_string(i);
}

std::string attrsOf(int i)
{
    return i % 2 ? "look=k" + std::to_string(i) : "model=param(" + std::to_string(i) + ") look=a long look";
}

}  // namespace

// Short texts sit inside the string object itself, so a store that moves its strings as it
// grows would leave the early rows pointing at freed memory.
TEST(ScreenRowsTest, EveryRowKeepsItsTextsWhileTheListGrows)
{
    CScreenRows rows;
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        rows.add(i % 4, idOf(i), "button", i, -i, 10 + i, 20, attrsOf(i));
    }
    ASSERT_EQ(rows.nodes().size(), std::size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        const Node& node = rows.nodes()[i];
        ASSERT_NE(node.id, nullptr) << i;
        EXPECT_EQ(node.id, idOf(i)) << "no id is \"\"";
        EXPECT_EQ(node.attrs, attrsOf(i));
        EXPECT_EQ(node.depth, i % 4);
        EXPECT_STREQ(node.kind, "button");
        EXPECT_EQ(node.x, i);
        EXPECT_EQ(node.y, -i);
        EXPECT_EQ(node.w, 10 + i);
        EXPECT_EQ(node.h, 20);
    }
}

TEST(ScreenRowsTest, APageIsMadeOnceAndKeptForLaterCalls)
{
    const auto first = madeRows<&makeCountedRows>();
    const auto again = madeRows<&makeCountedRows>();
    EXPECT_EQ(first.data(), again.data());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_STREQ(again[0].id, "counted");
    EXPECT_EQ(gRowsMade, 1) << "made on the first call only";
}
