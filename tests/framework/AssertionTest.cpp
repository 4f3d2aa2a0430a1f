/*
 * Failed assertions are provoked in death tests, which run a statement in a child process and
 * match what it wrote to stderr against a pattern. Apart from the first test, a fake trace
 * controller is in place, and its onAssertion callback is varied to see how the report ends: it
 * prints what it was given, fails a check itself, or does nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/FakeTraceController.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"

TEST(AssertionDeathTest, ReportsFileAndLineThenAborts)
{
    EXPECT_DEATH(TCSI::assertionFailed("x/tcs/defaultconfig/ctracecontroller.cpp", 42),
                 "Assertion failed! \\(x/tcs/defaultconfig/ctracecontroller.cpp:42\\)");
}

namespace {

std::uint32_t g_expectedThread = 0;

void reportToStderr(std::uint32_t threadId, const char* file, std::int32_t line)
{
    std::fprintf(stderr, "controller got %s:%d from %s thread\n", file, line,
                 threadId == g_expectedThread ? "the failing" : "another");
}

}  // namespace

TEST(AssertionDeathTest, ReportsToTheInstalledControllerWithThreadFileAndLine)
{
    testing_support::TraceEnvironment env;
    env.controller.onAssertion = &reportToStderr;
    // The thread id is stored inside the statement because the death test runs it in a child
    // process; an id taken beforehand would be the parent's.
    EXPECT_DEATH(
        {
            g_expectedThread = OXF::getOSFactory()->getCurrentThreadId();
            TCSI::assertionFailed("a/b.cpp", 7);
        },
        "controller got a/b.cpp:7 from the failing thread");
}

TEST(AssertionDeathTest, CheckFailingInsideTheReportEndsWithoutReportingAgain)
{
    testing_support::TraceEnvironment env;
    // This callback fails a check while outer.cpp:2 is still being reported. If that second
    // failure went to the controller too, the callback would call itself without end.
    env.controller.onAssertion = [](std::uint32_t, const char*, std::int32_t) {
        TCSI::assertionFailed("inner.cpp", 1);
    };
    EXPECT_DEATH(TCSI::assertionFailed("outer.cpp", 2), "Assertion failed! \\(inner.cpp:1\\)");
}

// Whoever else receives the report (a connected tool, the trace log), the console names the
// failed check and what to do.
TEST(AssertionDeathTest, TheConsoleNamesTheFailedCheckAndTheAdviceWhateverTheControllerDoes)
{
    testing_support::TraceEnvironment env;
    env.controller.onAssertion = [](std::uint32_t, const char*, std::int32_t) {};
    EXPECT_DEATH(TCSI::assertionFailed("src/parameters/PARI/CVariant.cpp", 190),
                 "qel: Assertion failed! \\(src/parameters/PARI/CVariant.cpp:190\\): an internal check failed, a fault of "
                 "qel itself.*Start qel again");
}
