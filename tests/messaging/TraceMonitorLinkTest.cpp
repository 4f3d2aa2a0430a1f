// The trace monitor of the trace subsystem over the real link: a tool reaches ids 80 and 81
// through the Monitor tunnel, connects with a monitor command, gets the replies and the trace
// records of the system, and the loss of the link disconnects the monitor.
#include <gtest/gtest.h>

#include "SpdTesting.h"
#include "messaging/SPDS/TraceChannel.h"
#include "system/TCS/CTraceControlMGR.h"
#include "system/TCS/CTraceController.h"
#include "system/TraceTesting.h"

namespace {

using namespace spd_testing;
namespace monitor = TCS::MonitorProtocol;

class TraceMonitorLinkTest : public SpdTest {
protected:
    void SetUp() override
    {
        SpdTest::SetUp();
        tcs = new TCS::CTraceControlMGR;
        tcs->registerWithThreadMgr();
        tcsRunner = &make<thread_manager_testing::OnThread>(tcs->getThread());
        onTcs([&] { tcs->doCreateSubSystem(); });
        onTcs([&] { tcs->doInitialize(SYMI::CConfirmationTokenPtr(new SYMI::CConfirmationToken(&steps))); });
    }
    void TearDown() override
    {
        // Gives its ports back and puts the collector back in place.
        onTcs([&] { delete tcs; });
        SpdTest::TearDown();
    }
    void onTcs(std::function<void()> action) { ASSERT_TRUE(tcsRunner->run(std::move(action))); }
    TCSI::ITraceController& controller() { return *tcs->getTraceController(); }

    TCS::CTraceControlMGR* tcs = nullptr;
    thread_manager_testing::OnThread* tcsRunner = nullptr;
};

TEST_F(TraceMonitorLinkTest, AToolConnectsTheMonitorThroughTheTunnelAndGetsTraceRecords)
{
    EXPECT_EQ(manager->getMonitorContext()->getRegisteredIds(), (std::vector<std::uint8_t>{80, 81}));
    SpdClient tool;
    connect(tool);
    EXPECT_EQ(recordsOf(tool.readMonitorMessageOf(0).value_or("-")), (std::vector<std::pair<int, int>>{{1, 80}, {1, 81}}));

    ASSERT_TRUE(tool.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdConnect)));
    std::vector<std::string> replies;
    for (std::uint32_t kind : {monitor::replyChannels, monitor::replyThreads, monitor::replyObservables}) {
        const std::optional<std::string> reply = tool.readMonitorMessageOf(monitor::monitorPortId);
        ASSERT_TRUE(reply.has_value()) << kind;
        EXPECT_EQ(trace_testing::Reader(*reply).ul(), kind);
        replies.push_back(*reply);
    }
    // The channels of this subsystem at their default levels.
    const std::map<std::string, std::uint32_t> levels = trace_testing::channelLevels(replies[0]);
    EXPECT_EQ(levels.at("SPDS"), 3u);
    EXPECT_EQ(levels.at("UCSWin32"), 3u);
    EXPECT_EQ(levels.at("MGC"), 4u);
    ASSERT_TRUE(eventually([&] { return controller().isConnected(); }));

    // Every trace line now goes to the tool as one record on the trace port.
    QEL_TRACE(SPDS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "a line for the monitor");
    bool seen = false;
    while (!seen) {
        const std::optional<std::string> record = tool.readMonitorMessageOf(monitor::tracePortId);
        ASSERT_TRUE(record.has_value());
        if (record->find("a line for the monitor") == std::string::npos) continue;
        const std::vector<TCS::CTraceRecord> parsed = trace_testing::parse(*record);
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].getChannelName(), "SPDS");
        seen = true;
    }
    ASSERT_TRUE(tool.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdAlive)));
    const std::optional<std::string> alive = tool.readMonitorMessageOf(monitor::monitorPortId);
    ASSERT_TRUE(alive.has_value());
    EXPECT_EQ(trace_testing::Reader(*alive).ul(), monitor::replyAlive);

    // The link goes: the monitor disconnects and trace lines stay in the process.
    tool.close();
    ASSERT_TRUE(eventually([&] { return !controller().isConnected(); }));
}

}  // namespace
