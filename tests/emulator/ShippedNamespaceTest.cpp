// The namespace that qel ships loads cleanly, and every item it describes can be changed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "EmulatorTesting.h"

using namespace emulator_testing;

namespace {

class ShippedNamespaceTest : public EmulatorTest {};

}  // namespace

TEST_F(ShippedNamespaceTest, LoadsWithoutAReportAndEachOutputItemHasAnInputItem)
{
    std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(load(text)) << testing::PrintToString(traced());
    EXPECT_TRUE(traced().empty()) << testing::PrintToString(traced());
    std::set<std::string> outputs;
    std::set<std::string> inputs;
    for (const auto& [key, expression] : space().getExpressions()) {
        const std::string itemId = expression->getItemId();
        if (itemId.empty()) continue;
        EXPECT_TRUE((expression->isInput() ? inputs : outputs).insert(itemId).second) << itemId << " twice";
    }
    EXPECT_FALSE(outputs.empty());
    EXPECT_EQ(inputs, outputs);
}
