// The running program at each screen depth of the registry setting: a PC tool's display
// snapshot carries the depth, the native flag (none at 8 bits, whose palette does not follow
// the pixels) and exactly the display's pixels of that depth.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "DssTesting.h"
#include "messaging/SpdTesting.h"
#include "messaging/UCSWin32/CUCSWin32MGR.h"
#include "platform/Registry.h"
#include "support/FileAccessTesting.h"
#include "support/QelProcess.h"
#include "ui/UUIWin32/CPegWinScreen.h"

namespace {

using namespace spd_testing;
namespace fs = std::filesystem;

class QelSnapshotDepthsTest : public ::testing::TestWithParam<std::int32_t> {};

// Test names may hold only letters, digits and underscores and must differ within the suite, so
// depth 24 becomes "24Bits".
std::string depthName(const ::testing::TestParamInfo<std::int32_t>& info)
{
    return std::to_string(info.param) + "Bits";
}

TEST_P(QelSnapshotDepthsTest, TheSnapshotHasTheDepthOfTheScreen)
{
    const std::int32_t depth = GetParam();
    testing_support::TemporaryDataRoot folder;
    // Each depth runs on its own copy of the data, so the registry file written below never lands
    // in the shipped folder.
    fs::copy(QEL_SHIPPED_DATA_DIR, folder.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path registryFile = folder.root / "registry";
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    host::Registry registry(registryFile);
    // Both settings go into the file before qel is started with it; the tool connects to this same
    // port.
    ASSERT_TRUE(registry.writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    ASSERT_TRUE(registry.writeValue32(UUIWin32::CPegWinScreen::settingsKey, UUIWin32::CPegWinScreen::depthName,
                                      static_cast<std::uint32_t>(depth)));
    testing_support::QelProcess qel({"--headless", "--data", folder.root.string(), "--registry", registryFile.string()}, {});
    SpdClient tool;
    ASSERT_TRUE(tool.connectWithin(port, 60s)) << qel.output() << qel.errors();
    ASSERT_TRUE(tool.awaitAnnounced({85}, true)) << qel.output();

    // Four zero bytes are the little-endian command 0, the snapshot request.
    ASSERT_TRUE(tool.sendMonitorMessage(85, std::string(4, '\0')));
    const std::optional<std::string> snapshot = tool.readMonitorMessageOf(85);
    ASSERT_TRUE(snapshot.has_value()) << qel.output();
    // Guards the fixed offsets below: a 10-byte header, then more than two bytes of stream.
    ASSERT_GT(snapshot->size(), 12u);
    EXPECT_EQ(std::uint8_t((*snapshot)[0]), depth == 8 ? 0x00 : 0x02) << "flags";
    EXPECT_EQ(std::uint8_t((*snapshot)[1]), depth) << "bits per pixel";
    // Width and height are little-endian 16-bit values: E0 01 is 0x01E0 = 480, 10 01 is 0x0110 =
    // 272.
    EXPECT_EQ(snapshot->substr(2, 4), std::string("\xE0\x01\x10\x01", 4)) << "480 x 272";
    // A broken or incomplete stream counts as size 0 and fails. At 24 bits 130560 pixels give
    // 391680 bytes; at 8 bits exactly 130560, so an appended palette would fail too.
    EXPECT_EQ(dss_testing::inflated(snapshot->substr(10)).value_or("").size(), 480u * 272u * std::size_t(depth / 8));

    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
}

INSTANTIATE_TEST_SUITE_P(Depths, QelSnapshotDepthsTest, ::testing::Values(32, 24, 16, 8), depthName);

}  // namespace
