// Machine threads writing at the same time: their propagations are serialised by the
// expression lock, and what depends on both inputs ends up with both last values.
#include <gtest/gtest.h>

#include <thread>

#include "EmulatorTesting.h"
#include "emulator/PFE/CInputExpression.h"

using namespace emulator_testing;

namespace {

class WritersTest : public EmulatorTest {};

}  // namespace

TEST_F(WritersTest, TwoWritersEndWithBothLastValuesDownstream)
{
    const std::string entries =
        floatingInput("a", "A", "0") + floatingInput("b", "B", "0") +
        expression("sum", "Addition", "", reference("SummandA", "a") + reference("SummandB", "b")) +
        expression("twice", "Multiplication", "", reference("FactorA", "sum") + constant("FactorB", "2"));
    ASSERT_TRUE(load(document(entries)));
    auto& a = dynamic_cast<PFE::CInputExpression&>(top("a"));
    auto& b = dynamic_cast<PFE::CInputExpression&>(top("b"));
    constexpr int writes = 20000;
    std::thread first([&] {
        for (int i = 1; i <= writes; ++i) a.setValue(i);
    });
    std::thread second([&] {
        for (int i = 1; i <= writes; ++i) {
            b.setValue(-2.0 * i);
            (void)top("twice").peekValue();  // a machine read, without the lock
        }
    });
    first.join();
    second.join();
    EXPECT_EQ(top("sum").peekValue(), writes - 2.0 * writes);
    EXPECT_EQ(top("twice").peekValue(), 2.0 * (writes - 2.0 * writes));
}
