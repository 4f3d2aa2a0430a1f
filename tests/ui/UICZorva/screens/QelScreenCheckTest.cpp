// The running program: qel --headless on the shipped data checks every screen description at
// start (its trace says how many, and no screen line is an Error) and ends with 0 on SIGTERM.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "messaging/ShippedQel.h"
#include "ui/UICZorva/screens/ScreenDescription.h"

namespace {

using namespace std::chrono_literals;

class QelScreenCheckTest : public testing::Test, protected spd_testing::ShippedQel {};

}  // namespace

TEST_F(QelScreenCheckTest, TheStartChecksEveryDescriptionWithoutAnError)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICZorva=4"}));
    testing_support::QelProcess& program = *qel;
    const std::string expected = "screen descriptions checked: " +
                                 std::to_string(UICZorva::screens::registeredDescriptions().size()) + ", problems: 0";
    EXPECT_TRUE(program.waitForOutput(expected, 60s)) << program.output();
    EXPECT_EQ(program.output().find("UICZorva/Error/"), std::string::npos) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("AddressSanitizer"), std::string::npos) << program.errors();
}
