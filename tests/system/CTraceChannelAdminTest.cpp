/*
 * Exercises the channel admin against the process-wide channel list: looking names up by hash,
 * changing and resetting levels, and writing the list out as bytes. Each test builds its own
 * channels, which the admin finds with no further registration, next to those that the process
 * already has, such as the one named TCS.
 */
#include <gtest/gtest.h>

#include "TraceTesting.h"
#include "system/TCS/CTraceChannelAdmin.h"

namespace {

using TCS::CTraceChannelAdmin;
using TCSI::CTraceChannel;
using trace_testing::Reader;

struct CTraceChannelAdminTest : ::testing::Test {
    ScopedOSService service;
    CTraceChannelAdmin admin;
};

TEST_F(CTraceChannelAdminTest, NamesChannelsByHashAndUnknownOnesAsQuestionMarks)
{
    CTraceChannel channel("ADMINTEST", 3);
    EXPECT_EQ(admin.getChannelName(channel.getHashId()), "ADMINTEST");
    EXPECT_EQ(admin.getChannelName(0x0EB1B1BC), "TCS");
    EXPECT_EQ(admin.getChannelName(CTraceChannel::computeHashId("NO SUCH CHANNEL")), "???");
}

TEST_F(CTraceChannelAdminTest, SetLevelReachesOnlyTheFirstChannelOfAHash)
{
    CTraceChannel first("TWIN", 3);
    CTraceChannel second("TWIN", 3);
    // Equal names give equal hashes, so both channels match; the change stops at the one
    // constructed first and the second keeps 3.
    admin.setLevel(first.getHashId(), 4);
    EXPECT_EQ(first.getLevel(), 4);
    EXPECT_EQ(second.getLevel(), 3);
    admin.setLevel(CTraceChannel::computeHashId("NOBODY"), 1);  // nothing happens
    EXPECT_EQ(first.getLevel(), 4);
}

TEST_F(CTraceChannelAdminTest, AllLevelsAndResetToDefaults)
{
    CTraceChannel error("ERRORS", 2);
    CTraceChannel info("INFOS", 4);
    admin.setAllLevels(1);
    EXPECT_EQ(error.getLevel(), 1);
    EXPECT_EQ(info.getLevel(), 1);
    // The trace subsystem's own channel is on the same list, so it is changed too and must come
    // back to its default of 3 below.
    EXPECT_EQ(TCS::traceChannel().getLevel(), 1);
    admin.resetLevels();
    EXPECT_EQ(error.getLevel(), 2);
    EXPECT_EQ(info.getLevel(), 4);
    EXPECT_EQ(TCS::traceChannel().getLevel(), 3);
}

TEST_F(CTraceChannelAdminTest, WritesEveryChannelInListOrder)
{
    CTraceChannel last("LASTONE", 4);
    // Current level and default now differ (2 against 4), so the 2 read back at the end proves
    // that the current level is written.
    last.setLevel(2);
    std::string bytes;
    {
        SERI::CBinaryBufferWriter writer(bytes);
        admin.writeChannels(writer);
        writer.flush();
    }
    Reader r(bytes);
    std::vector<std::string> names;
    std::uint32_t hash = 0;
    std::uint32_t level = 0;
    while (!r.atEnd()) {
        // A record is hash, name, level, read in that order; after the loop the variables hold the
        // last record, which is the newest channel's.
        hash = r.ul();
        names.push_back(r.s());
        level = r.ul();
    }
    OSSI::CMutexGuard guard(CTraceChannel::getChannelListLock());
    ASSERT_EQ(names.size(), CTraceChannel::getChannelList().size());
    EXPECT_EQ(names.back(), "LASTONE");
    EXPECT_EQ(hash, last.getHashId());
    EXPECT_EQ(level, 2u);
}

}  // namespace
