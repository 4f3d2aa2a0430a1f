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
using trace_testing::Bytes;
using trace_testing::command;

constexpr std::uint32_t symHashId = 0xAAD50889;

std::uint32_t kindOf(const std::optional<std::string>& reply)
{
    return reply ? trace_testing::Reader(*reply).ul() : 0;
}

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
    // Sends the commands inside one id-89 message.
    static bool sendCommands(SpdClient& tool, const std::vector<std::string>& commands)
    {
        std::string inner;
        for (const std::string& c : commands) inner += packetsOf(monitor::monitorPortId, c);
        return tool.sendMessage(tunnelId, inner);
    }
    // The kinds of the next replies on the monitor port.
    static std::vector<std::uint32_t> replyKinds(SpdClient& tool, std::size_t count)
    {
        std::vector<std::uint32_t> kinds;
        while (kinds.size() < count) {
            const std::optional<std::string> reply = tool.readMonitorMessageOf(monitor::monitorPortId, 5s);
            if (!reply) break;
            kinds.push_back(kindOf(reply));
        }
        return kinds;
    }
    // The channel table of a fresh connect command.
    static std::map<std::string, std::uint32_t> levelsAfterConnect(SpdClient& tool)
    {
        EXPECT_TRUE(sendCommands(tool, {command(monitor::cmdConnect)}));
        const std::optional<std::string> channels = tool.readMonitorMessageOf(monitor::monitorPortId, 5s);
        EXPECT_EQ(kindOf(channels), monitor::replyChannels);
        EXPECT_EQ(replyKinds(tool, 2), (std::vector<std::uint32_t>{2, 3}));
        return channels ? trace_testing::channelLevels(*channels) : std::map<std::string, std::uint32_t>{};
    }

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

TEST_F(TraceMonitorLinkTest, CommandsSentBackToBackAreEachAnswered)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SpdClient tool;
        connect(tool);
        ASSERT_TRUE(sendCommands(tool, std::vector<std::string>(20, command(monitor::cmdAlive))));
        EXPECT_EQ(replyKinds(tool, 20), std::vector<std::uint32_t>(20, monitor::replyAlive));
        ASSERT_TRUE(sendCommands(tool, std::vector<std::string>(10, command(monitor::cmdConnect))));
        std::vector<std::uint32_t> connects;
        for (int i = 0; i < 10; ++i) connects.insert(connects.end(), {1, 2, 3});
        EXPECT_EQ(replyKinds(tool, 30), connects);
        ASSERT_TRUE(sendCommands(tool, {command(monitor::cmdAlive)}));
        EXPECT_EQ(replyKinds(tool, 1), std::vector<std::uint32_t>{monitor::replyAlive});
    }
}

// A tool sends commands and leaves while the trace thread is busy: the next tool gets only the
// answers to its own commands, and no level the first one set.
TEST_F(TraceMonitorLinkTest, ALeftToolLeavesNoCommandsRepliesOrLevelsBehind)
{
    SpdClient first;
    connect(first);
    {
        ThreadHold hold(*tcsRunner);
        std::vector<std::string> commands(11, command(monitor::cmdAlive));
        commands.push_back(Bytes().ul(monitor::cmdSetLevel).ul(symHashId).ul(1));
        ASSERT_TRUE(sendCommands(first, commands));
        ASSERT_TRUE(eventually([&] { return manager->getMonitorContext()->getWaitingBytes() >= 11 * 4 + 12; }));
        first.close();
        ASSERT_TRUE(eventually([&] { return !linkConnected(); }));
    }
    onTcs([] {});  // what the first tool left has been handled
    SpdClient second;
    connect(second);
    EXPECT_EQ(levelsAfterConnect(second).at("SYM"), 3u);
    ASSERT_TRUE(sendCommands(second, {command(monitor::cmdAlive)}));
    EXPECT_EQ(replyKinds(second, 1), std::vector<std::uint32_t>{monitor::replyAlive});
    EXPECT_EQ(levelsAfterConnect(second).at("SYM"), 3u);
    EXPECT_TRUE(controller().isConnected());
}

// The next tool's command comes while the trace thread still holds the monitor for the tool
// that has gone: it is carried out once that tool's loss has been handled.
TEST_F(TraceMonitorLinkTest, TheNextToolsCommandWaitsForTheLossOfTheOldTool)
{
    SpdClient first;
    connect(first);
    levelsAfterConnect(first);
    ASSERT_TRUE(sendCommands(first, {Bytes().ul(monitor::cmdSetLevel).ul(symHashId).ul(1)}));
    ASSERT_TRUE(sendCommands(first, {command(monitor::cmdAlive)}));
    EXPECT_EQ(replyKinds(first, 1), std::vector<std::uint32_t>{monitor::replyAlive});
    SpdClient second;
    {
        ThreadHold hold(*tcsRunner);
        ASSERT_TRUE(sendCommands(first, {command(monitor::cmdAlive)}));
        ASSERT_TRUE(eventually([&] { return manager->getMonitorContext()->getWaitingBytes() != 0; }));
        first.close();
        ASSERT_TRUE(eventually([&] { return !linkConnected(); }));
        connect(second);
        ASSERT_TRUE(sendCommands(second, {command(monitor::cmdConnect)}));
        ASSERT_TRUE(eventually([&] { return manager->getMonitorContext()->getWaitingBytes() != 0; }));
    }
    const std::optional<std::string> channels = second.readMonitorMessageOf(monitor::monitorPortId, 5s);
    ASSERT_EQ(kindOf(channels), monitor::replyChannels);
    EXPECT_EQ(trace_testing::channelLevels(*channels).at("SYM"), 3u);
    EXPECT_EQ(replyKinds(second, 2), (std::vector<std::uint32_t>{2, 3}));
    ASSERT_TRUE(sendCommands(second, {command(monitor::cmdAlive)}));
    EXPECT_EQ(replyKinds(second, 1), std::vector<std::uint32_t>{monitor::replyAlive});
    EXPECT_TRUE(controller().isConnected());
}

// The next tool connects while the loss of the one before is still to be handled: it gets the
// dump on connecting and, after it, the lines traced from then on.
TEST_F(TraceMonitorLinkTest, TheNextToolGetsTheDumpAndTheLinesAfterIt)
{
    SpdClient first;
    connect(first);
    levelsAfterConnect(first);
    SpdClient second;
    {
        ThreadHold hold(*tcsRunner);
        first.close();
        ASSERT_TRUE(eventually([&] { return !linkConnected(); }));
        connect(second);
        ASSERT_TRUE(sendCommands(second, {command(monitor::cmdConnect)}));
        ASSERT_TRUE(eventually([&] { return manager->getMonitorContext()->getWaitingBytes() != 0; }));
    }
    EXPECT_EQ(replyKinds(second, 3), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(second.readMonitorMessageOf(monitor::tracePortId, 5s).has_value()) << "the dump";
    ASSERT_TRUE(eventually([&] { return controller().isConnected(); }));
    for (const char* line : {"first line after the dump", "second line after the dump"}) {
        QEL_TRACE(SPDS::traceChannel(), TCSI::Level::Error, TCSI::Category::Default, line);
        const std::optional<std::string> record = second.readMonitorMessageOf(monitor::tracePortId, 5s);
        ASSERT_TRUE(record.has_value()) << line;
        const std::vector<TCS::CTraceRecord> parsed = trace_testing::parse(*record);
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(trace_testing::afterStamp(parsed[0].getText()), line);
    }
    EXPECT_TRUE(controller().isConnected());
}

// A level a tool sets is back to its default once the tool has gone, whatever it sent last.
TEST_F(TraceMonitorLinkTest, LevelsAreDefaultAgainForEveryNewTool)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        SpdClient tool;
        connect(tool);
        EXPECT_EQ(levelsAfterConnect(tool).at("SYM"), 3u);
        ASSERT_TRUE(sendCommands(tool, {Bytes().ul(monitor::cmdSetLevel).ul(symHashId).ul(4),
                                        command(monitor::cmdAlive), command(monitor::cmdConnect)}));
        // The next tool comes once this one's leaving has been seen: one that comes before is
        // turned away as a second peer.
        tool.close();
        ASSERT_TRUE(eventually([&] { return !linkConnected(); }));
    }
}

TEST_F(TraceMonitorLinkTest, TheThreadReportComesOnTheTracePortWhenAnOwnerHasNoConfiguration)
{
    SpdClient tool;
    connect(tool);
    levelsAfterConnect(tool);
    // The report, when there is one, comes before the reply to the next command.
    const auto reportBeforeAlive = [&] {
        EXPECT_TRUE(sendCommands(tool, {command(monitor::cmdThreadReport), command(monitor::cmdAlive)}));
        std::vector<TCS::CTraceRecord> reports;
        for (;;) {
            const auto message = tool.readMonitorMessage(5s);
            if (!message || (message->first == monitor::monitorPortId && kindOf(message->second) == monitor::replyAlive)) break;
            if (message->first != monitor::tracePortId) continue;
            for (const TCS::CTraceRecord& record : trace_testing::parse(message->second)) {
                if (record.getText().find("Thread-Owners") != std::string::npos) reports.push_back(record);
            }
        }
        return reports;
    };
    EXPECT_TRUE(reportBeforeAlive().empty());  // every owner here has its configuration
    registered("TST");
    const std::vector<TCS::CTraceRecord> reports = reportBeforeAlive();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].getChannelName(), "TCS");
    EXPECT_EQ(reports[0].getLevel(), 3);
    EXPECT_EQ(reports[0].getCategory(), 1);
    EXPECT_EQ(trace_testing::afterStamp(reports[0].getText()), "Following Thread-Owners have no configuration:\n    - TST");
}

}  // namespace
