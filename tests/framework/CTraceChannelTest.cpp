/*
 * Checks how a trace line travels from a channel through the installed controller. QEL_TRACE asks
 * the channel's level first; an enabled line then goes to the console when the controller is not
 * connected, becomes a binary record when it is, and disappears when there is no controller.
 * Controller, channel list and start levels are shared by the whole process, so a test that needs
 * a controller installs its own, and list checks search for one particular channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/FakeTraceController.h"
#include "support/TraceTestSupport.h"
#include "framework/OSSI/CMutex.h"
#include "framework/TCSI/CTraceChannel.h"
#include "framework/TCSI/TraceStartLevels.h"

using TCSI::CTraceChannel;
using namespace testing_support;
namespace Level = TCSI::Level;
namespace Category = TCSI::Category;

TEST(CTraceChannelTest, HashIdsOfThePublishedAlgorithm)
{
    EXPECT_EQ(CTraceChannel::computeHashId("TCS"), 0x0EB1B1BCu);
    EXPECT_EQ(CTraceChannel::computeHashId("SYM"), 0xAAD50889u);
    EXPECT_EQ(CTraceChannel::computeHashId("CMethodInvocationTrace"), 0x24ADA460u);
    CTraceChannel channel("SYM", Level::Warning);
    EXPECT_EQ(channel.getHashId(), 0xAAD50889u);
}

// A line passes when its level is not 0 and not above the channel's level, compared as signed
// numbers. So 3 lets 1 to 3 through and stops 4, while -1 stops 1 but lets -2 through. Line level
// 0 fails even against 3, although it is smaller.
TEST(CTraceChannelTest, LevelTestTable)
{
    const struct {
        std::int32_t channelLevel;
        std::int32_t lineLevel;
        bool enabled;
    } cases[] = {{3, 1, true}, {3, 2, true}, {3, 3, true}, {3, 4, false}, {3, 0, false},
                 {0, 0, false}, {0, 1, false}, {-1, 1, false}, {-1, -2, true}, {4, 4, true}};
    ScopedOSService service;
    CTraceChannel channel("LevelTable", Level::Warning);
    for (const auto& c : cases) {
        channel.setLevel(c.channelLevel);
        EXPECT_EQ(channel.isEnabled(c.lineLevel), c.enabled)
            << "channel " << c.channelLevel << " line " << c.lineLevel;
    }
    // The last case left the level at 4 (Info), so this shows a real change back to the
    // constructor's level.
    channel.resetLevel();
    EXPECT_EQ(channel.getLevel(), Level::Warning);
}

// A thread that traces before the OS service was ever installed (static start-up code, a thread
// started before the entry's second step) loses the line instead of failing a check.
TEST(CTraceChannelDeathTest, LinesBeforeAnyOSServiceAreDropped)
{
    // The threadsafe style starts the test binary anew and runs only this test in the child, so no
    // earlier test can have installed an OS service there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Error would pass a channel at Info by level alone, so isEnabled must be false for want of
    // the service. Exit code 3 reports that it was true; code 0 with the text on stderr shows that
    // QEL_TRACE returned normally.
    EXPECT_EXIT(
        {
            FakeTraceController controller;
            TCSI::setTraceController(&controller);
            CTraceChannel channel("Early", Level::Info);
            if (channel.isEnabled(Level::Error)) std::_Exit(3);
            QEL_TRACE(channel, Level::Error, Category::Default, "lost");
            std::fputs("survived", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "survived");
}

TEST(CTraceChannelTest, LevelAndCategoryNames)
{
    EXPECT_STREQ(CTraceChannel::getLevelName(1), "FatalError");
    EXPECT_STREQ(CTraceChannel::getLevelName(2), "Error");
    EXPECT_STREQ(CTraceChannel::getLevelName(3), "Warning");
    EXPECT_STREQ(CTraceChannel::getLevelName(4), "Info");
    EXPECT_STREQ(CTraceChannel::getLevelName(0), "Off");
    EXPECT_STREQ(CTraceChannel::getLevelName(5), "Off");
    const char* categories[] = {"Default", "In", "Out", "Processing", "Master", "Slave", "Manual", "Hardware"};
    // Each category is one bit, so 1 << 3 = 8 is Processing; 3 has two bits set and therefore no
    // name.
    for (int bit = 0; bit < 8; ++bit) EXPECT_STREQ(CTraceChannel::getCategoryName(1 << bit), categories[bit]);
    EXPECT_STREQ(CTraceChannel::getCategoryName(3), "Undefined");
    EXPECT_STREQ(CTraceChannel::getCategoryName(0), "Undefined");
}

TEST(CTraceChannelTest, ChannelsRegisterInOrderAndSameNamesShareTheHash)
{
    CTraceChannel first("Twin", Level::Warning);
    CTraceChannel second("Twin", Level::Warning);
    EXPECT_EQ(first.getHashId(), second.getHashId());
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    const auto& list = CTraceChannel::getChannelList();
    const auto a = std::find(list.begin(), list.end(), &first);
    const auto b = std::find(list.begin(), list.end(), &second);
    ASSERT_NE(a, list.end());
    ASSERT_NE(b, list.end());
    // Both searches went by address, since name and hash are equal; the channel constructed first
    // must stand first.
    EXPECT_LT(a, b);
}

TEST(CTraceChannelTest, UnregisteringRemovesTheChannel)
{
    auto* channel = new CTraceChannel("Transient", Level::Warning);
    delete channel;
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    const auto& list = CTraceChannel::getChannelList();
    EXPECT_EQ(std::find(list.begin(), list.end(), channel), list.end());
}

// setDefaultLevel changes the current level at once as well as the level a later reset returns to;
// setLevel changes only the current one.
TEST(CTraceChannelTest, ANewDefaultLevelIsWhereAResetComesBack)
{
    CTraceChannel channel("DEFAULTS", Level::Warning);
    channel.setDefaultLevel(Level::Info);
    EXPECT_EQ(channel.getLevel(), Level::Info);
    channel.setLevel(Level::FatalError);
    channel.resetLevel();
    EXPECT_EQ(channel.getLevel(), Level::Info);
    EXPECT_EQ(channel.getDefaultLevel(), Level::Info);
}

// A start level reaches the channels of its name that exist and those made later, each
// time one is made; other names keep their own defaults.
TEST(CTraceChannelTest, AStartLevelReachesChannelsOfItsNameNowAndLater)
{
    CTraceChannel existing("scripts.zip|a.xml", Level::Error);
    // The result tells whether a channel of that name was there to be changed: true here, false
    // for the name below that no channel has yet.
    EXPECT_TRUE(TCSI::setStartLevel("scripts.zip|a.xml", Level::Info));
    EXPECT_EQ(existing.getLevel(), Level::Info);
    EXPECT_FALSE(TCSI::setStartLevel("scripts.zip|later.xml", Level::Warning));
    // Two rounds, because the first channel that takes the start level must not use it up. It also
    // replaces the default: the reset leads to Warning, not to the constructor's Error.
    for (int round = 0; round < 2; ++round) {
        CTraceChannel later("scripts.zip|later.xml", Level::Error);
        EXPECT_EQ(later.getLevel(), Level::Warning);
        later.setLevel(Level::FatalError);
        later.resetLevel();
        EXPECT_EQ(later.getLevel(), Level::Warning);
    }
    CTraceChannel other("scripts.zip|LATER.xml", Level::Error);
    EXPECT_EQ(other.getLevel(), Level::Error);
    // Clearing affects channels made afterwards; the level already given to an existing channel
    // stays.
    TCSI::clearStartLevels();
    CTraceChannel afterClear("scripts.zip|later.xml", Level::Error);
    EXPECT_EQ(afterClear.getLevel(), Level::Error);
    EXPECT_EQ(existing.getLevel(), Level::Info);
}

TEST(CTraceChannelTest, WithoutControllerNothingIsPrintedAndNothingIsLogged)
{
    TraceEnvironment env(false);
    CTraceChannel channel("TCS", Level::Warning);
    const std::string out = captureStdout([&] {
        QEL_TRACE(channel, Level::Error, Category::Out, "hello", std::int32_t(5));
        TCSI::CTraceWriterPtr log = channel.getLogStream("file.txt");
        log->writeCString("dropped");
    });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(channel.isLogging());
}

TEST(CTraceChannelTest, UnconnectedControllerPrintsTheConsoleLine)
{
    TraceEnvironment env;
    CTraceChannel channel("TCS", Level::Warning);
    const std::string out = captureStdout([&] {
        QEL_TRACE(channel, Level::Error, Category::Out, "hello");
        QEL_TRACE(channel, Level::Info, Category::Out, "not enabled");
        // A category that is not a single bit changes the printed name but does not stop the line.
        // The arguments are joined without separators, so the blanks come from the caller.
        QEL_TRACE(channel, Level::Warning, 3, "odd category ", std::int32_t(-7), ' ', 1.5);
    });
    EXPECT_EQ(out, "TCS/Error/Out> hello\nTCS/Warning/Undefined> odd category -7 1.5\n");
    EXPECT_TRUE(env.controller.takeRecords().empty());
}

// The macro must test the level before it evaluates its arguments; otherwise the lambda would run
// and raise the count.
TEST(CTraceChannelTest, DisabledLevelBuildsNoText)
{
    TraceEnvironment env;
    CTraceChannel channel("Lazy", Level::Error);
    int built = 0;
    auto expensive = [&] {
        ++built;
        return std::string("text");
    };
    const std::string out = captureStdout([&] { QEL_TRACE(channel, Level::Info, Category::Default, expensive()); });
    EXPECT_EQ(built, 0);
    EXPECT_EQ(out, "");
}

TEST(CTraceChannelTest, ConnectedControllerGetsARecord)
{
    TraceEnvironment env;
    env.controller.connected = true;
    CTraceChannel channel("TCS", Level::Warning);
    const std::string out = captureStdout([&] { QEL_TRACE(channel, Level::Error, Category::Out, "hi"); });
    EXPECT_EQ(out, "");
    const auto records = env.controller.takeRecords();
    ASSERT_EQ(records.size(), 1u);
    // The record opens with the channel's hash in little-endian order, then one byte for the level
    // (Error = 2) and one for the category (Out = 1 << 2 = 4).
    EXPECT_EQ(records[0].substr(0, 6), le32(0x0EB1B1BC) + bytes({2, 4}));
    EXPECT_EQ(records[0].back(), 11);
}

TEST(CTraceChannelTest, LogStreamAndLoggingFollowTheController)
{
    TraceEnvironment env;
    CTraceChannel channel("PLA", Level::Warning);
    EXPECT_FALSE(channel.isLogging());
    env.controller.logToFile = true;
    EXPECT_TRUE(channel.isLogging());
    {
        TCSI::CTraceWriterPtr log = channel.getLogStream("events.txt");
        log->writeLong(3);
    }
    EXPECT_EQ(env.controller.lastFileName, "events.txt");
    const auto records = env.controller.takeRecords();
    ASSERT_EQ(records.size(), 1u);
    // A log stream carries the bare value: no header, no type byte and no closing 11, unlike a
    // trace record.
    EXPECT_EQ(records[0], le32(3));
}

TEST(CTraceControllerUseTest, UninstallPutsTheReplacementInPlaceAndWaitsForUses)
{
    TraceEnvironment environment;
    FakeTraceController replacement;
    {
        TCSI::CTraceControllerUse use;
        EXPECT_EQ(use.get(), &environment.controller);
        // The swap happens at once, and the call then waits for open uses of the old controller.
        // One is still open here, so the wait runs out and the result is false with the
        // replacement already in place.
        EXPECT_FALSE(TCSI::uninstallTraceController(&environment.controller, &replacement, 20));
        EXPECT_EQ(TCSI::getTraceController(), &replacement);
        TCSI::CTraceControllerUse later;
        EXPECT_EQ(later.get(), &replacement);
    }
    // Not installed any more: nothing is replaced, and no use is left to wait for.
    EXPECT_TRUE(TCSI::uninstallTraceController(&environment.controller, nullptr, 20));
    EXPECT_EQ(TCSI::getTraceController(), &replacement);
    // A record's writer counts as a use until the record is complete.
    replacement.connected = true;
    CTraceChannel channel("USE", Level::Warning);
    TCSI::CTraceWriterPtr line = channel.getStream(Level::Error, Category::Default);
    EXPECT_FALSE(TCSI::uninstallTraceController(&replacement, nullptr, 20));
    // Releasing the writer completes the record and ends the use, so the next call has nothing
    // left to wait for.
    line = nullptr;
    EXPECT_TRUE(TCSI::uninstallTraceController(&replacement, nullptr, 20));
    EXPECT_EQ(replacement.takeRecords().size(), 1u);
}
