// The running program: a PC tool probes the display snapshot service of qel --headless on the
// shipped data, byte for byte, and takes a snapshot of the display through the Monitor tunnel
// (tests/app/QelGuideExamplesTest replays the guide's example session).
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "DssTesting.h"
#include "messaging/HeapAccountTesting.h"
#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"

namespace {

using namespace spd_testing;
namespace fs = std::filesystem;

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// What the tool sends, as it sends it, and the Monitor packet it then expects on id 85 (empty:
// none).
struct Step {
    const char* what;
    std::string sent;
    std::string answer;
};

const Step kSession[] = {
    {"probe", bytes({0xA5, 0x59, 0x01, 0x09, 0x00, 0xA5, 0x55, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00}),
     bytes({0xA5, 0x55, 0x01, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00})},
    {"command 7", bytes({0xA5, 0x59, 0x01, 0x09, 0x00, 0xA5, 0x55, 0x01, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00}), ""},
    {"click at (5, 5)",
     bytes({0xA5, 0x59, 0x01, 0x15, 0x00, 0xA5, 0x55, 0x01, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
            0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}),
     bytes({0xA5, 0x55, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00})},
};

std::string packet(std::uint8_t id, const std::string& payload)
{
    return bytes({0xA5, id, 0x01, int(payload.size() & 0xFF), int(payload.size() >> 8)}) + payload;
}

TEST(QelDisplaySnapShotTest, AToolProbesClicksAndTakesASnapshotOfTheHeadlessDisplay)
{
    testing_support::TemporaryDataRoot folder;
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
                                    {});
    SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({85}, true)) << qel.output();

    for (const Step& step : kSession) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(tool.sendRaw(step.sent));
        if (step.answer.empty()) continue;
        const std::optional<std::string> reply = tool.readMonitorMessageOf(85);
        ASSERT_TRUE(reply.has_value()) << qel.output();
        EXPECT_EQ(packet(85, *reply), step.answer);
    }

    // The snapshot: one message, the header of the display thing at 32 bits (the 480 x 272
    // display set into the simulator's window), and a zlib stream of exactly its pixels.
    ASSERT_TRUE(tool.sendMonitorMessage(85, bytes({0, 0, 0, 0})));
    const std::optional<std::string> snapshot = tool.readMonitorMessageOf(85);
    ASSERT_TRUE(snapshot.has_value()) << qel.output();
    ASSERT_GT(snapshot->size(), 12u);
    EXPECT_EQ(snapshot->substr(0, 10), bytes({0x02, 0x20, 0xE0, 0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(snapshot->substr(10, 2), bytes({0x78, 0x9C}));
    EXPECT_EQ(dss_testing::inflated(snapshot->substr(10)).value_or("").size(), 480u * 272u * 4u);

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

// A tool that clicks as fast as the socket takes its bytes is held back by the link, never
// answered out of the machine's memory: half a million clicks back to back, each answered, and
// the machine still answers after them within 100 MB of the memory it had.
TEST(QelDisplaySnapShotTest, HalfAMillionClicksBackToBackLeaveTheMachineAnsweringWithinItsMemory)
{
#if defined(QEL_TSAN)
    // The thread sanitizer takes each click tens of times slower.
    constexpr int kClicks = 5000;
#elif defined(QEL_SANITIZED)
    // The address sanitizer several times: a tenth of the clicks.
    constexpr int kClicks = 50000;
#else
    constexpr int kClicks = 500000;
#endif
    ShippedQel shipped;
    ASSERT_NO_FATAL_FAILURE(shipped.start());
    testing_support::QelProcess& qel = *shipped.qel;
    SpdClient& tool = shipped.client;
    ASSERT_TRUE(tool.awaitAnnounced({85}, true)) << qel.output();
    ASSERT_TRUE(tool.sendMonitorMessage(85, bytes({2, 0, 0, 0})));
    ASSERT_TRUE(tool.readMonitorMessageOf(85).has_value());
    const std::uint64_t residentAtStart = residentKB(qel.pid());

    // Clicks at (5, 5), as many as fit in one id-89 message, sent by a thread of their own.
    const std::string click = packet(85, bytes({1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0}));
    const int perMessage = static_cast<int>(4096 / click.size());
    std::string clicks;
    for (int i = 0; i < perMessage; ++i) clicks += click;
    std::thread sender([&] {
        for (int sent = 0; sent < kClicks; sent += perMessage) {
            const int count = std::min(perMessage, kClicks - sent);
            if (!tool.sendRaw(packet(89, clicks.substr(0, static_cast<std::size_t>(count) * click.size())))) return;
        }
    });
    int answered = 0;
    while (answered < kClicks) {
        const std::optional<std::string> reply = tool.readMonitorMessageOf(85, 30s);
        if (!reply) break;
        answered += *reply == bytes({0, 0, 0, 0});
    }
    sender.join();
    EXPECT_EQ(answered, kClicks);
#if !defined(QEL_SANITIZED)
    // (A sanitizer's allocator keeps what is freed.)
    EXPECT_LT(residentKB(qel.pid()), residentAtStart + 100 * 1024) << residentAtStart << " kB at the start";
#else
    (void)residentAtStart;
#endif
    ASSERT_TRUE(tool.sendMonitorMessage(85, bytes({0, 0, 0, 0})));
    const std::optional<std::string> snapshot = tool.readMonitorMessageOf(85);
    ASSERT_TRUE(snapshot.has_value()) << qel.output();
    EXPECT_EQ(snapshot->substr(0, 6), bytes({0x02, 0x20, 0xE0, 0x01, 0x10, 0x01}));

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
    for (const char* fault : {"Low Memory", "Out Of Memory", "Fatal Error"}) {
        EXPECT_EQ(qel.output().find(fault), std::string::npos) << fault << "\n" << qel.output();
    }
}

}  // namespace
