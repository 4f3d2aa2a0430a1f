// The running program: qel --headless started by scripts/run listens for a PC tool, which
// uses the trace monitor through the Monitor tunnel; SIGTERM still ends qel cleanly.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "support/StartupObjects.h"
#include "system/TCS/MonitorProtocol.h"
#include "system/TraceTesting.h"

namespace {

using namespace spd_testing;
namespace fs = std::filesystem;
namespace monitor = TCS::MonitorProtocol;

TEST(QelLinkTest, AToolUsesTheTraceMonitorOfTheHeadlessProgramStartedByTheRunScript)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy_file(fs::path(QEL_SOURCE_DIR) / "data" / "ThreadOwnerData.xml", folder.root / "ThreadOwnerData.xml");
    testing_support::copyStartupObjects(folder.root);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));

    // The program as it is built: building it here would relink it under the other tests.
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
                                    {{"QEL_BUILD_DIR", fs::path(QEL_BINARY).parent_path().string()},
                                     {"QEL_SKIP_BUILD", "1"}},
                                    {"/bin/bash", std::string(QEL_SOURCE_DIR) + "/scripts/run"});
    SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 20s)) << qel.output() << qel.errors();
    // The gateway's id comes with the announcement or, when its manager is initialised later,
    // on its own; the trace monitor takes commands once the Monitor context has announced its id.
    ASSERT_TRUE(tool.awaitAnnounced({89, 3})) << qel.output();
    ASSERT_TRUE(tool.awaitAnnounced({monitor::monitorPortId}, true)) << qel.output();
    ASSERT_TRUE(tool.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdConnect)));
    const std::optional<std::string> channels = tool.readMonitorMessageOf(monitor::monitorPortId, 10s);
    ASSERT_TRUE(channels.has_value());
    const std::map<std::string, std::uint32_t> levels = trace_testing::channelLevels(*channels);
    EXPECT_EQ(levels.count("SPDS"), 1u);
    EXPECT_EQ(levels.count("SYM"), 1u);
    ASSERT_TRUE(tool.sendMonitorMessage(monitor::monitorPortId, trace_testing::command(monitor::cmdAlive)));
    bool alive = false;
    while (!alive) {
        const std::optional<std::string> reply = tool.readMonitorMessageOf(monitor::monitorPortId);
        ASSERT_TRUE(reply.has_value());
        alive = trace_testing::Reader(*reply).ul() == monitor::replyAlive;
    }

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
    EXPECT_TRUE(tool.waitClosed());
}

}  // namespace

namespace {

// qel on a copy of the shipped data, on a free port.
class QelReconnectTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        port = freePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
        qel = std::make_unique<testing_support::QelProcess>(
            std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
            std::map<std::string, std::string>{});
    }

    testing_support::TemporaryDataRoot folder;
    const fs::path registryFile = folder.root / "registry";
    std::uint16_t port = 0;
    std::unique_ptr<testing_support::QelProcess> qel;
};

}  // namespace

// A tool that leaves and connects again, in every way a tool can leave (also connecting anew
// before it closes the old connection), is answered at once every time and never closed.
TEST_F(QelReconnectTest, AToolThatReconnectsIsServedAtOnceEveryTime)
{
    SpdClient tools[2];
    ASSERT_TRUE(tools[0].connectWithin(port, 60s)) << qel->output() << qel->errors();
    ASSERT_TRUE(tools[0].awaitAnnounced({3})) << qel->output();
    const std::string request = "SUBSCRIBE CMsgValue";
    enum Leaving { Close, ConnectFirst, Reset, HalfClose, kinds };
    const char* names[kinds] = {"close", "connect before closing", "reset", "half-close"};
    // A reconnect that waits for a timeout is slow every time of its kind; a loaded host makes
    // a few rounds slow at random. So: no round near a second, and few above 50 ms.
    std::string slow;
    int slowRounds = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const auto leaving = static_cast<Leaving>(round % kinds);
        SCOPED_TRACE(names[leaving]);
        SpdClient& old = tools[round % 2];
        SpdClient& next = tools[(round + 1) % 2];
        if (leaving == ConnectFirst) {
            ASSERT_TRUE(next.connect(port));
        } else if (leaving == Reset) {
            const linger now{1, 0};
            ::setsockopt(old.fd(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        } else if (leaving == HalfClose) {
            ::shutdown(old.fd(), SHUT_WR);
        }
        const auto left = Clock::now();
        old.close();
        if (leaving != ConnectFirst) {
            ASSERT_TRUE(next.connect(port));
        }
        ASSERT_TRUE(next.sendMessage(3, request));
        const std::optional<std::string> answer = next.readMessageOf(3, 2s);
        const auto took = Clock::now() - left;
        ASSERT_EQ(answer, "OK") << (next.waitClosed(0ms) ? "closed without an answer" : "no answer") << qel->output();
        if (took >= 50ms) {
            ++slowRounds;
            slow += std::to_string(round) + " (" + names[leaving] + "): " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms; ";
        }
        EXPECT_LT(took, 1s);
    }
    EXPECT_LE(slowRounds, 20) << slow;
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(30s), 0) << qel->output() << qel->errors();
}
