#include <gtest/gtest.h>

#include "framework/TCSI/Assertion.h"

TEST(AssertionDeathTest, ReportsFileAndLineThenAborts)
{
    EXPECT_DEATH(TCSI::assertionFailed("x/tcs/defaultconfig/ctracecontroller.cpp", 42),
                 "Assertion failed! \\(x/tcs/defaultconfig/ctracecontroller.cpp:42\\)");
}
