// The running program: qel --headless started by scripts/run listens for a PC tool, which
// uses the trace monitor through the Monitor tunnel; SIGTERM still ends qel cleanly.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
