/*
 * A trace object writes one line when it is constructed and another, with the time spent, when it
 * is destroyed. The channel holds the nesting depth that sets the number of leading dots, and its
 * level decides which lines appear. The objects live inside the lambda given to captureStdout, so
 * their closing lines are captured as well.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "framework/TCSI/CMethodInvocationTrace.h"
#include "framework/TCSI/CTraceChannel.h"

using TCSI::CMethodInvocationTrace;
using TCSI::CTraceChannel;
using namespace testing_support;
namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

TEST(CMethodInvocationTraceTest, EntryAndExitLinesIndentedByDepth)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Info);
    const std::string out = captureStdout([&] {
        CMethodInvocationTrace outer(channel, Level::Info, Category::In, "load");
        CMethodInvocationTrace middle(channel, Level::Info, Category::In, "open");
        CMethodInvocationTrace inner(channel, Level::Info, Category::In, "read");
    });
    // Destruction runs in reverse order, so read closes first and load last. An exit line carries
    // the same number of dots as its entry line, and only the microseconds are left open.
    const std::regex expected(
        "PLA/Info/In> Time: load\\.\\.\\.\n"
        "PLA/Info/In> Time: \\.open\\.\\.\\.\n"
        "PLA/Info/In> Time: \\.\\.read\\.\\.\\.\n"
        "PLA/Info/In> Time: \\.\\.read delayed \\d+ us\n"
        "PLA/Info/In> Time: \\.open delayed \\d+ us\n"
        "PLA/Info/In> Time: load delayed \\d+ us\n");
    EXPECT_TRUE(std::regex_match(out, expected)) << out;
    EXPECT_EQ(channel.getNestingDepth(), 0);
}

TEST(CMethodInvocationTraceTest, DisabledLevelWritesNothingButKeepsTheDepth)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Warning);
    const std::string out = captureStdout([&] {
        CMethodInvocationTrace quiet(channel, Level::Info, Category::In, "quiet");
        EXPECT_EQ(channel.getNestingDepth(), 1);
        // The silent outer call still counts as one level, so loud gets one dot.
        CMethodInvocationTrace loud(channel, Level::Warning, Category::In, "loud");
    });
    EXPECT_TRUE(std::regex_match(out, std::regex("PLA/Warning/In> Time: \\.loud\\.\\.\\.\n"
                                                 "PLA/Warning/In> Time: \\.loud delayed \\d+ us\n")))
        << out;
    EXPECT_EQ(channel.getNestingDepth(), 0);
}

TEST(CMethodInvocationTraceTest, LevelSwitchedOnInsideShowsNoTime)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Warning);
    const std::string out = captureStdout([&] {
        CMethodInvocationTrace t(channel, Level::Info, Category::In, "late");
        // The level is looked at again on exit, so the closing line appears although no entry line
        // was written. With tracing off at entry the duration is given as 0.
        channel.setLevel(Level::Info);
    });
    EXPECT_EQ(out, "PLA/Info/In> Time: late delayed 0 us\n");
}
